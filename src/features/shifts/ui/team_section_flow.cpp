#include "features/shifts/ui/team_section_flow.h"

#include "app/errors/friendly_error.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/shift_gate.h"
#include "features/shifts/data/shift_repository.h"

namespace verallo {

namespace {

// Runs `send` for the business with `busy` set meanwhile, then invalidates `reload`.
template <typename Send>
QCoro::Task<std::optional<QString>> switchSetting(ProviderContainer* container, TeamSectionFlow* flow,
                                                  AliveToken::Watch alive, bool* busy,
                                                  const ProviderBase& reload, Send send) {
    const std::optional<Membership> membership =
        container->read(membershipProvider).valueOrNull().value_or(std::nullopt);
    if (!membership || *busy)
        co_return std::nullopt;
    *busy = true;
    emit flow->changed();
    std::optional<QString> failure;
    try {
        co_await send(*container->read(shiftRepositoryProvider), membership->businessId());
    } catch (...) {
        failure = friendlyError(std::current_exception());
    }
    // Also after a failure: a call whose answer was lost or late may have changed the setting all the same,
    // and the switch shows what is read back.
    container->invalidate(reload);
    if (!alive.expired()) {
        *busy = false;
        emit flow->changed();
    }
    co_return failure;
}

} // namespace

TeamSectionFlow::TeamSectionFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

QCoro::Task<std::optional<QString>> TeamSectionFlow::setRequireShift(bool value) {
    return switchSetting(&m_container, this, m_alive.watch(), &m_requirement, requireShiftProvider,
                         [value](ShiftRepository& repository, QString business) {
                             return repository.setRequireShift(std::move(business), value);
                         });
}

QCoro::Task<std::optional<QString>> TeamSectionFlow::setSellersCanWithdraw(bool value) {
    return switchSetting(&m_container, this, m_alive.watch(), &m_withdraw, paymentConfigProvider,
                         [value](ShiftRepository& repository, QString business) {
                             return repository.setSellersCanWithdraw(std::move(business), value);
                         });
}

} // namespace verallo
