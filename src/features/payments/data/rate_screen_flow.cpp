/*
 * Runs the actions of the exchange-rate screen as coroutines that end in a WriteOutcome for the
 * caller to show. Both refresh() and saveManual() first talk to the exchange-rate provider and
 * then go through refreshFromServer(), which syncs and makes the dependent providers read again.
 * The flow may be destroyed during any wait, so a QPointer is tested before members are touched
 * again. The saving flag spans a manual write and its sync pass.
 */
#include "features/payments/data/rate_screen_flow.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/data/rate_value.h"

#include <QPointer>

namespace verallo {

RateScreenFlow::RateScreenFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

bool RateScreenFlow::isAdmin() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return membership && membership->isAdmin();
}

bool RateScreenFlow::offersManualEntry() const {
    if (!isAdmin())
        return false;
    // Two levels of empty: the outer one means the rate is not read yet, or failed, and hides the
    // entry; the inner one means it was read and there is none, which offers it.
    const auto rate = m_container.read(currentRateProvider).valueOrNull();
    return rate && (!*rate || (*rate)->isManual());
}

void RateScreenFlow::setSaving(bool saving) {
    m_saving = saving;
    emit changed();
}

QCoro::Task<> RateScreenFlow::refreshFromServer() {
    // Taken before the wait, since the flow may be gone when the sync pass ends; from there on
    // only the container is used, never a member.
    ProviderContainer* container = &m_container;
    if (const std::optional<Membership> membership = loadedMembership(*container)) {
        std::shared_ptr<SyncService> sync = container->read(syncServiceProvider);
        // A failed pass is logged and goes no further, so the providers below are still
        // invalidated. They must come after the pass, or they would read the data from before it.
        try {
            co_await sync->run(membership->businessId());
        } catch (...) {
            qCWarning(lcSync) << "The sync pass of the rate screen failed:"
                              << errorLogText(std::current_exception());
        }
    }
    container->invalidate(currentRateProvider);
    // The pass has also sent a manual rate and the server has taken any new automatic one into the
    // business rates, which the checkout converts dollars with: read again, they agree with the rate shown.
    container->invalidate(paymentConfigProvider);
}

QCoro::Task<WriteOutcome> RateScreenFlow::refresh() {
    QPointer<RateScreenFlow> self(this);
    const bool accepted = co_await m_container.read(exchangeRateProviderProvider)->requestRefresh();
    if (!self)
        co_return WriteOutcome{};
    co_await refreshFromServer();
    // `self` is tested first, because offersManualEntry() reads members. After a refusal, an
    // administrator whose rate is manual gets a silent Done, while a user who is not one gets the
    // message below.
    if (!self || accepted || offersManualEntry())
        co_return WriteOutcome{WriteOutcome::Kind::Done};
    co_return WriteOutcome{WriteOutcome::Kind::Done,
                           QStringLiteral("No se pudo actualizar ahora. Se usa la última tasa disponible.")};
}

QCoro::Task<WriteOutcome> RateScreenFlow::saveManual(QString text) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    const std::optional<Decimal> rate = parseRateValue(text);
    if (!membership || !rate)
        co_return WriteOutcome{WriteOutcome::Kind::Invalid,
                               QStringLiteral("Escribe cuántos CUP vale 1 USD, por ejemplo 410.")};
    // There is no wait between this test and setSaving(true), so a second call cannot slip in; it
    // gets an Ignored outcome with no message.
    if (m_saving)
        co_return WriteOutcome{};
    // The entry is an administrator's; the server refuses anybody else's manual rate as well.
    if (!membership->isAdmin())
        co_return WriteOutcome{WriteOutcome::Kind::Refused, friendlyError(QStringLiteral("ADMIN_REQUIRED"))};

    QPointer<RateScreenFlow> self(this);
    std::shared_ptr<ExchangeRateProvider> rates = m_container.read(exchangeRateProviderProvider);
    setSaving(true);
    WriteOutcome outcome;
    try {
        co_await rates->setManual(membership->businessId(), *rate);
        if (!self)
            co_return WriteOutcome{};
        // A failing sync pass does not reach the catch below, as refreshFromServer() handles it.
        // The rate then still counts as saved, and the offline state read afterwards picks the
        // wording.
        co_await refreshFromServer();
        if (!self)
            co_return WriteOutcome{};
        outcome =
            syncOffline().value()
                ? WriteOutcome{WriteOutcome::Kind::Done,
                               QStringLiteral("Tasa guardada en este equipo: 1 USD = ") + Money::cup(*rate) +
                                   QStringLiteral(". Se enviará cuando haya internet.")}
                : WriteOutcome{WriteOutcome::Kind::Done,
                               QStringLiteral("Tasa guardada: 1 USD = ") + Money::cup(*rate)};
    } catch (...) {
        outcome = WriteOutcome{WriteOutcome::Kind::Failed, friendlyError(std::current_exception())};
    }
    // Needed after a failure too: the flow may have been destroyed before setManual threw, and
    // setSaving() writes a member and emits.
    if (!self)
        co_return WriteOutcome{};
    setSaving(false);
    co_return outcome;
}

} // namespace verallo
