/*
 * Keeps the state behind the open shift's card and runs its closing. The live summary is a shared
 * future: live() and summary() read it, close() waits for the same one, and reloadLive() replaces
 * it, with changed() telling the card to look again. The coroutines can outlast this object, so
 * close() and the completion callback test the alive token before they touch a member after a
 * wait.
 */
#include "features/shifts/ui/open_card_flow.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "features/shifts/data/cash_codes.h"
#include "features/shifts/data/shift_controller.h"
#include "features/shifts/data/shift_lists.h"
#include "features/shifts/data/shift_repository.h"

namespace verallo {

namespace {

// A list still loading or failed counts as empty, so it gives 0.
int unsentStarts(const AsyncValue<QList<OutboxOp>>& ops) {
    return waitingOps(ops.valueOrNull().value_or(QList<OutboxOp>{}), QStringLiteral("start_shift"));
}

} // namespace

OpenCardFlow::OpenCardFlow(ProviderContainer& container, ShiftInfo shift, QObject* parent)
    : QObject(parent), m_container(container), m_shift(std::move(shift)) {
    // The count is taken before listening, so the first notification has something to compare
    // with. Only a drop reloads: from 1 to 0 a start left the outbox, while from 0 to 1 one was
    // just added.
    m_unsentStarts = unsentStarts(container.read(unsyncedOpsProvider));
    m_outbox = container.listen(unsyncedOpsProvider, [this](const AsyncValue<QList<OutboxOp>>& ops) {
        const int starts = unsentStarts(ops);
        const bool sent = starts < m_unsentStarts;
        m_unsentStarts = starts;
        if (sent)
            reloadLive();
    });
    reloadLive();
}

void OpenCardFlow::setShift(ShiftInfo shift) {
    m_shift = std::move(shift);
    reloadLive();
}

OpenCardFlow::Live OpenCardFlow::live() const {
    if (!m_live.isReady())
        return Live::Loading;
    // A finished load without a value reads as Offline; loadLive() turns its failures into that.
    return m_live.result() ? Live::Ready : Live::Offline;
}

std::optional<Json> OpenCardFlow::summary() const {
    return m_live.isReady() ? m_live.result() : std::nullopt;
}

void OpenCardFlow::reloadLive() {
    m_live = SharedFuture<std::optional<Json>>::start(loadLive(m_shift.id));
    const auto alive = m_alive.watch();
    const SharedFuture<std::optional<Json>> current = m_live;
    // The token is tested first, because m_live itself is gone once the flow is destroyed.
    m_live.onComplete([this, alive, current] {
        // A later load replaced this one: its own completion tells.
        if (!alive.expired() && m_live.sameAs(current))
            emit changed();
    });
    emit changed();
}

// The id is a copy, so a setShift() during the request cannot change it. The members are read
// before the wait, and the shared pointer keeps the repository alive through it.
QCoro::Task<std::optional<Json>> OpenCardFlow::loadLive(QString shiftId) {
    try {
        const std::optional<Membership> membership =
            m_container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
        if (!membership)
            co_return std::nullopt;
        std::shared_ptr<ShiftRepository> repository = m_container.read(shiftRepositoryProvider);
        co_return co_await repository->summary(membership->businessId(), shiftId,
                                               ShiftRepository::kLiveLimit);
    } catch (...) {
        // Shown as offline: the summary comes back with the connection.
        qCInfo(lcNetwork).noquote() << "live shift summary not loaded:"
                                    << errorLogText(std::current_exception());
    }
    co_return std::nullopt;
}

bool OpenCardFlow::canWithdraw() const {
    const auto membership = m_container.read(membershipProvider).valueOrNull().value_or(std::nullopt);
    if (membership && membership->isAdmin())
        return true;
    // A configuration not yet loaded gives no permission.
    const auto config = m_container.read(paymentConfigProvider).valueOrNull();
    return config && config->sellersCanWithdraw;
}

void OpenCardFlow::setClosing(bool closing) {
    if (m_closing == closing)
        return;
    m_closing = closing;
    emit changed();
}

QCoro::Task<CloseOutcome> OpenCardFlow::close(CloseQuestions& questions) {
    // The flag is tested and set with no wait in between, so a second call finds it set and gets
    // Busy.
    if (m_closing)
        co_return CloseOutcome{CloseOutcome::Kind::Busy, std::nullopt, {}};
    setClosing(true);
    const auto alive = m_alive.watch();
    // Kept as a local pointer, since m_container cannot be read once the flow is gone.
    ProviderContainer* container = &m_container;
    // Every end reached with the flow alive must go through here, or the close button would stay
    // busy.
    const auto ended = [&](CloseOutcome outcome) {
        if (!alive.expired())
            setClosing(false);
        return outcome;
    };
    const CloseOutcome cancelled{CloseOutcome::Kind::Cancelled, std::nullopt, {}};

    const PaymentConfig config =
        container->read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig{});
    const QList<OutboxOp> unsent =
        container->read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{});
    const int count = unsentSalesCount(unsent);
    if (count > 0) {
        const bool anyway = co_await questions.closeWithUnsentSales(count);
        if (alive.expired() || !anyway)
            co_return ended(cancelled);
    }
    // A copy, so a reload meanwhile does not replace the future being awaited. A failed load gives
    // no summary, and the counts are asked for all the same.
    const SharedFuture<std::optional<Json>> live = m_live;
    const std::optional<Json> summary = co_await live;
    if (alive.expired())
        co_return cancelled;
    const std::optional<ClosingCount> counts = co_await questions.closingCount(shiftCodes(config, summary));
    if (alive.expired() || !counts)
        co_return ended(cancelled);

    std::optional<Json> closed;
    try {
        closed = co_await container->notifier(shiftProvider).close(counts->counted, counts->note);
    } catch (...) {
        co_return ended(
            CloseOutcome{CloseOutcome::Kind::Failed, std::nullopt, friendlyError(std::current_exception())});
    }
    // Done even when the card went away during the request, because the closing itself went
    // through.
    container->invalidate(teamShiftsProvider);
    co_return ended(closed ? CloseOutcome{CloseOutcome::Kind::Closed, closed, {}}
                           : CloseOutcome{CloseOutcome::Kind::Queued, std::nullopt, {}});
}

} // namespace verallo
