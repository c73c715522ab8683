/*
 * Reads the euro rate out of the shared payment set-up and writes its mode or its manual value
 * back through the repository. The getters keep no copy: each goes through config() or the
 * membership, so they follow the provider. Both writes end in run(), which checks the membership,
 * holds the busy flag during the request and invalidates the set-up after a success, so that the
 * next read brings the saved rate.
 */
#include "features/payments/data/euro_rate_flow.h"

#include "app/errors/friendly_error.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/data/payments_repository.h"
#include "features/payments/data/rate_value.h"

#include <QPointer>

namespace verallo {

namespace {

const QString kEuro = QStringLiteral("EUR");

} // namespace

EuroRateFlow::EuroRateFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

PaymentConfig EuroRateFlow::config() const {
    return m_container.read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig{});
}

bool EuroRateFlow::isShown() const {
    return config().baseCurrency != kEuro;
}

bool EuroRateFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->isAdmin();
}

bool EuroRateFlow::isAutomatic() const {
    return config().eurRateMode == QLatin1String("auto");
}

// A rate entry can exist without a value, so both are checked before the value is formatted;
// either one missing gives the dash.
QString EuroRateFlow::valueText() const {
    const PaymentConfig current = config();
    const std::optional<RateInfo> rate = current.rateOf(kEuro);
    if (!rate || !rate->value)
        return QStringLiteral("—");
    return Money::cur(*rate->value, current.baseCurrency);
}

// The source comes from the mode stored with the rate itself, not from the mode of the set-up that
// isAutomatic() reads.
QString EuroRateFlow::sourceText() const {
    const std::optional<RateInfo> rate = config().rateOf(kEuro);
    QString text;
    if (!rate || !rate->value)
        text = QStringLiteral("Sin tasa todavía");
    else if (rate->mode == QStringLiteral("auto"))
        text = QStringLiteral("Fuente: elTOQUE");
    else
        text = QStringLiteral("Fuente: manual");
    // Added whatever the first part says, so a rate with a fetched time but no value still shows
    // that time.
    if (rate && rate->fetchedAt)
        text += QStringLiteral(" · ") + rate->fetchedAt->toString(QStringLiteral("dd/MM HH:mm"));
    return text;
}

QString EuroRateFlow::fieldLabel() const {
    return config().baseCurrency + QStringLiteral(" por 1 EUR");
}

void EuroRateFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

QCoro::Task<WriteOutcome> EuroRateFlow::setMode(QString mode) {
    const QString message = mode == QLatin1String("auto") ? QStringLiteral("El euro se actualiza con elTOQUE")
                                                          : QStringLiteral("Tasa del euro manual");
    co_return co_await run(
        [mode](PaymentsRepository& repository, QString businessId) {
            return repository.setEurRateMode(std::move(businessId), mode);
        },
        message);
}

QCoro::Task<WriteOutcome> EuroRateFlow::save(QString text) {
    // Text that does not parse ends here, before run(), so it never sets the busy flag or reaches
    // the repository.
    const std::optional<Decimal> value = parseRateValue(text);
    if (!value) {
        // The example fits a peso shop only; any other base is named by its code.
        const QString base = config().baseCurrency;
        co_return WriteOutcome{WriteOutcome::Kind::Invalid,
                               base == QLatin1String("CUP")
                                   ? QStringLiteral("Escribe cuántos pesos vale 1 euro, por ejemplo 480.")
                                   : QStringLiteral("Escribe cuántos %1 vale 1 euro.").arg(base)};
    }
    const Decimal rate = *value;
    co_return co_await run(
        [rate](PaymentsRepository& repository, QString businessId) {
            return repository.setBusinessRate(std::move(businessId), kEuro, rate);
        },
        QStringLiteral("Tasa guardada: 1 EUR = ") + Money::cup(rate));
}

QCoro::Task<WriteOutcome> EuroRateFlow::run(Action action, QString message) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    // Nothing suspends between this check and setBusy(true), so a second call on the same thread
    // cannot start another write.
    if (m_busy || !membership)
        co_return WriteOutcome{};
    if (!membership->isAdmin())
        co_return WriteOutcome{WriteOutcome::Kind::Refused, friendlyError(QStringLiteral("ADMIN_REQUIRED"))};
    const QString businessId = membership->businessId();
    // The flow may be destroyed while the request runs. What is needed afterwards is therefore
    // held in locals: the container's address, a share in the repository, and a guarded pointer
    // that becomes null with the flow.
    QPointer<EuroRateFlow> self(this);
    ProviderContainer* container = &m_container;
    std::shared_ptr<PaymentsRepository> repository = container->read(paymentsRepositoryProvider);
    setBusy(true);
    WriteOutcome outcome;
    try {
        co_await action(*repository, businessId);
        // Goes through the local pointer, so the set-up is read again even if the flow has gone;
        // the container itself must outlive the request.
        container->invalidate(paymentConfigProvider);
        outcome = WriteOutcome{WriteOutcome::Kind::Done, message};
    } catch (...) {
        outcome = WriteOutcome{WriteOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    // Past this point members are touched again, so a destroyed flow has to leave first, with an
    // empty outcome.
    if (!self)
        co_return WriteOutcome{};
    setBusy(false);
    co_return outcome;
}

} // namespace verallo
