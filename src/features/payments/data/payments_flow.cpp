/*
 * Holds the payment choices while an administrator edits them and writes them, or a single rate,
 * to the server. load() copies the first configuration into the members, the setters change only
 * those members, and save() sends them together. Rates go out one by one through setRate(), with a
 * failed value kept as a draft. Both writes end in the same refresh, which works without the flow,
 * since the screen may close while a request runs.
 */
#include "features/payments/data/payments_flow.h"

#include "app/errors/friendly_error.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/data/payments_repository.h"

#include <QPointer>

namespace verallo {

namespace {

const QString kCup = QStringLiteral("CUP");

QString adminOnly() {
    return friendlyError(QStringLiteral("ADMIN_REQUIRED"));
}

// After a write of the set-up or a rate: the whole program, not only the screen that wrote, takes what was
// saved. It runs even when that screen has closed meanwhile.
QCoro::Task<> refreshAfterWrite(ProviderContainer* container, QString businessId) {
    // Invalidated before the download, so that whoever shows the current rate reads the downloaded one at
    // its next invalidation.
    container->invalidate(paymentConfigProvider);
    // The current rate is kept apart from the set-up, so it has to be invalidated as well.
    container->invalidate(currentRateProvider);
    std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
    BackendClient* backend = container->read(backendProvider);
    // Errors stop here because the write itself has succeeded; letting them out would make save()
    // or setRate() report a failure for something already saved.
    try {
        co_await refreshRate(*db, *backend, businessId);
    } catch (...) {
        // The settings are saved already; the rate follows with the next sync.
        qCInfo(lcNetwork) << "The rate download after a payment settings change failed:"
                          << errorLogText(std::current_exception());
    }
}

} // namespace

PaymentsFlow::PaymentsFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

void PaymentsFlow::load(const PaymentConfig& config) {
    // Without this guard, the configuration read again after a save or refresh would overwrite
    // choices not yet saved.
    if (m_loaded)
        return;
    m_methods.clear();
    for (const QString& code : config.methods)
        if (!m_methods.contains(code))
            m_methods << code;
    m_base = config.baseCurrency;
    m_usdMode = config.usdRateMode;
    m_loaded = true;
    emit changed();
}

bool PaymentsFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->isAdmin();
}

std::optional<QString> PaymentsFlow::businessId() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        return std::nullopt;
    return membership->businessId();
}

QStringList PaymentsFlow::currencies() const {
    QStringList result;
    // Goes by the choices as they stand now, saved or not, so the answers built on it change as
    // soon as a method is switched.
    for (const QString& code : m_methods)
        if (const auto method = payMethodOf(code); method && !result.contains(method->currency()))
            result << method->currency();
    return result;
}

QString PaymentsFlow::derivedBase() const {
    return deriveBase(m_methods, m_base);
}

// Mixes two sources on purpose of the check: the accepted currencies and the base come from the
// current choices, the values from `config`. Switching on a euro method under a peso base
// therefore lists "EUR" before anything is saved, if `config` has no euro value.
QStringList PaymentsFlow::missingRates(const PaymentConfig& config) const {
    const QStringList accepted = currencies();
    const QString base = derivedBase();
    QStringList missing;
    for (const QString& currency : {QStringLiteral("USD"), QStringLiteral("EUR")}) {
        if (!accepted.contains(currency) || currency == base)
            continue;
        const std::optional<RateInfo> rate = config.rateOf(currency);
        if (!rate || !rate->value)
            missing << currency;
    }
    return missing;
}

bool PaymentsFlow::offersMainCurrency() const {
    return derivedBase() != kCup && currencies().size() >= 2;
}

bool PaymentsFlow::offersUsdMode() const {
    return derivedBase() == kCup;
}

// Looks at the saved configuration, not at the choices being edited, so switching the dollar mode
// to manual has no effect here until it is saved. With base "CUP" and mode "auto", "USD" gives
// false and "EUR" gives true.
bool PaymentsFlow::canWriteRate(const RateInfo& rate, const PaymentConfig& config) {
    return !(rate.currency == QLatin1String("USD") && config.baseCurrency == kCup &&
             config.usdRateMode == QLatin1String("auto"));
}

// A draft wins over the saved value: if 480 is saved and writing 500 failed, the dialog starts
// with 500. The next successful write of that currency drops the draft.
std::optional<Decimal> PaymentsFlow::rateToEdit(const RateInfo& rate) const {
    if (auto draft = m_rateDrafts.find(rate.currency); draft != m_rateDrafts.end())
        return draft->second;
    return rate.value;
}

void PaymentsFlow::setMethod(const QString& code, bool accepted) {
    // Also stops when the code is already in the wanted state, which keeps the list free of
    // duplicates and avoids a needless changed().
    if (!isAdmin() || m_methods.contains(code) == accepted)
        return;
    if (accepted)
        m_methods << code;
    else
        m_methods.removeAll(code);
    emit changed();
}

void PaymentsFlow::chooseBase(const QString& currency) {
    if (!isAdmin() || m_base == currency)
        return;
    m_base = currency;
    emit changed();
}

void PaymentsFlow::setUsdMode(const QString& mode) {
    if (!isAdmin() || m_usdMode == mode)
        return;
    m_usdMode = mode;
    emit changed();
}

void PaymentsFlow::setSaving(bool saving) {
    m_saving = saving;
    emit changed();
}

QCoro::Task<WriteOutcome> PaymentsFlow::save() {
    const std::optional<QString> business = businessId();
    // Comes before the administrator check, so a membership still loading gives an empty outcome
    // and not a refusal.
    if (!business || m_saving)
        co_return WriteOutcome{};
    if (!isAdmin())
        co_return WriteOutcome{WriteOutcome::Kind::Refused, adminOnly()};
    if (m_methods.isEmpty())
        co_return WriteOutcome{WriteOutcome::Kind::Invalid,
                               QStringLiteral("Activa al menos un método de pago.")};

    // Taken before the first suspension, because after it the members can be used only if the flow
    // still exists.
    QPointer<PaymentsFlow> self(this);
    ProviderContainer* container = &m_container;
    std::shared_ptr<PaymentsRepository> repository = m_container.read(paymentsRepositoryProvider);
    setSaving(true);
    WriteOutcome outcome;
    try {
        const QString saved =
            co_await repository->savePaymentSettings(*business, m_methods, m_base, m_usdMode);
        // Runs before the check of `self`, so the rest of the program gets the new set-up even
        // when the flow has gone.
        co_await refreshAfterWrite(container, *business);
        if (!self)
            co_return WriteOutcome{};
        // Takes the base the repository gives back, which may differ from the one sent.
        m_base = saved;
        outcome = WriteOutcome{WriteOutcome::Kind::Done, QStringLiteral("Configuración guardada")};
    } catch (...) {
        outcome = WriteOutcome{WriteOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    if (!self)
        co_return WriteOutcome{};
    // Reached after success and failure alike; otherwise the flag would stay set and block every
    // later save.
    setSaving(false);
    co_return outcome;
}

QCoro::Task<WriteOutcome> PaymentsFlow::setRate(QString currency, Decimal value, QString base) {
    const std::optional<QString> business = businessId();
    // Refuses only a known member who is no administrator. Without a membership the code goes on
    // to the throw below, so that case is reported as Failed and its value is kept as a draft.
    if (business && !isAdmin())
        co_return WriteOutcome{WriteOutcome::Kind::Refused, adminOnly()};
    QPointer<PaymentsFlow> self(this);
    ProviderContainer* container = &m_container;
    try {
        if (!business)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        co_await m_container.read(paymentsRepositoryProvider)->setBusinessRate(*business, currency, value);
        // Only after the write has succeeded, so that rateToEdit() goes back to the saved value.
        if (self)
            self->m_rateDrafts.erase(currency);
        co_await refreshAfterWrite(container, *business);
    } catch (...) {
        // The outcome is built from the exception first and returned even if the flow has gone;
        // only the draft needs the flow.
        const WriteOutcome failed{WriteOutcome::Kind::Failed, friendlyError(std::current_exception())};
        if (self)
            m_rateDrafts.insert_or_assign(currency, value);
        co_return failed;
    }
    co_return WriteOutcome{WriteOutcome::Kind::Done, QStringLiteral("Tasa guardada: 1 ") + currency +
                                                         QStringLiteral(" = ") + Money::cur(value, base)};
}

} // namespace verallo
