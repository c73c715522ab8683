/*
 * Holds the state behind one permission switch and sends its changes to the team repository.
 * isShown() and isOn() read the membership and the payment configuration from the container at
 * each call; the only switch state kept here is whether a change is under way. set() raises that
 * flag, awaits the server, invalidates the configuration and lowers the flag, with changed()
 * emitted at both ends so that a listener reads everything again.
 */
#include "features/team/ui/permission_switch_flow.h"

#include "app/errors/friendly_error.h"
#include "core/feedback/feedback.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/payments/data/payment_config.h"
#include "features/payments/data/payments_providers.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcPermissions, "verallo.team.permissions")

QString messageFor(TeamPermission permission, bool on) {
    if (permission == TeamPermission::SellersReceive)
        return on ? QStringLiteral("Los vendedores ya pueden recibir mercancía")
                  : QStringLiteral("Los vendedores ya no reciben mercancía");
    return on ? QStringLiteral("Gracias: ayudarás a otros negocios")
              : QStringLiteral("Ya no compartes tus productos");
}

} // namespace

PermissionSwitchFlow::PermissionSwitchFlow(ProviderContainer& container, TeamPermission permission,
                                           QObject* parent)
    : QObject(parent), m_container(container), m_permission(permission) {
    // Either provider can alter what isShown() or isOn() answers, so both listeners only emit
    // changed() and leave the new value to be read by whoever is connected.
    m_subscriptions.push_back(container.listen(
        membershipProvider, [this](const AsyncValue<std::optional<Membership>>&) { emit changed(); }));
    m_subscriptions.push_back(container.listen(paymentConfigProvider,
                                               [this](const AsyncValue<PaymentConfig>&) { emit changed(); }));
}

bool PermissionSwitchFlow::isShown() const {
    // A membership that failed to load counts as no administrator, even with an earlier one kept.
    const AsyncValue<std::optional<Membership>> state = m_container.read(membershipProvider);
    // The value is an optional inside an optional: not loaded, or loaded with no membership.
    // value_or folds both into an empty membership.
    const std::optional<Membership> membership = state.valueOrNull().value_or(std::nullopt);
    return !state.hasError() && membership && membership->isAdmin();
}

bool PermissionSwitchFlow::isOn() const {
    const std::optional<PaymentConfig> config = m_container.read(paymentConfigProvider).valueOrNull();
    if (!config)
        return false;
    return m_permission == TeamPermission::SellersReceive ? config->sellersCanReceive : config->shareProducts;
}

QCoro::Task<std::optional<PermissionSwitchFlow::Outcome>> PermissionSwitchFlow::set(bool on) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership || m_busy)
        co_return std::nullopt;
    // The flow can be destroyed while the call is awaited, so what is needed afterwards is copied
    // to locals and the watch tells whether members may still be touched.
    const AliveToken::Watch alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    const TeamPermission permission = m_permission;
    m_busy = true;
    emit changed();
    Outcome outcome;
    try {
        co_await container->read(teamRepositoryProvider)
            ->setPermission(permission, membership->businessId(), on);
        Feedback::tap();
        outcome.message = messageFor(permission, on);
    } catch (...) {
        qCInfo(lcPermissions).noquote()
            << "permission not changed:" << errorLogText(std::current_exception());
        outcome = Outcome{friendlyError(std::current_exception()), true};
    }
    // Done through the local pointer and ahead of the alive check, so the configuration is
    // invalidated even when the flow is gone.
    container->invalidate(paymentConfigProvider);
    if (alive.expired())
        co_return std::nullopt;
    m_busy = false;
    emit changed();
    co_return outcome;
}

} // namespace verallo
