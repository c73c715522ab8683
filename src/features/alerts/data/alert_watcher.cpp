/*
 * Feeds live data to the alert rules and hands the resulting notices to the notice center. The
 * provider at the end builds a watcher for the current business and user and connects it to the
 * data it follows; `start` then adds realtime events for an admin and a timed check. All notices
 * leave through `raise`. The checks that wait can outlast the watcher, so they take a token from
 * `m_alive` first and test it after waiting, and `stop` ends that token. A failure in one check is
 * logged and leaves the others running.
 */
#include "features/alerts/data/alert_watcher.h"

#include "core/async/fire_and_forget.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_hub.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/alerts/alert_keys.h"
#include "features/dashboard/dashboard_services.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/notices/data/notice_center.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/receivables.h"
#include "features/sales/data/sales_history.h"
#include "features/shifts/data/shift_controller.h"
#include "features/team/data/member_names.h"
#include "features/updates/ui/update_service.h"

namespace verallo {

namespace {

// Keeps an exception in one synchronous check from reaching the listener that called it. A
// coroutine's exceptions end up in its task and not here, which is why the coroutines below have
// their own try blocks.
template <typename F> void step(const char* what, F&& run) {
    try {
        run();
    } catch (...) {
        qCWarning(lcApp).noquote() << what << errorLogText(std::current_exception());
    }
}

} // namespace

AlertWatcher::AlertWatcher(Scope scope) : m_scope(std::move(scope)) {}

// Disposal of the provider has normally called `stop` already, so `stop` must tolerate a second
// call.
AlertWatcher::~AlertWatcher() {
    stop();
}

void AlertWatcher::start() {
    // Realtime alerts are for admins. The callback holds a plain `this`, so the subscription must
    // be cancelled before the watcher goes, which `stop` does.
    if (m_scope.isAdmin && m_scope.backend)
        m_realtime =
            m_scope.backend->realtime().listen(m_scope.businessId, [this](const RealtimeEvent& event) {
                if (!m_stopped)
                    onRealtime(event);
            });
    // Both timers share this function: one fires once after `kFirstCheck`, the other at each
    // `kCheckEvery`. Their handles are members so that `stop` can cancel them.
    const auto run = [this] {
        if (!m_stopped)
            fireAndForget(check(), lcApp(), QStringLiteral("the periodic notice check"));
    };
    m_firstCheck = appClock().singleShot(kFirstCheck, run);
    m_periodic = appClock().periodic(kCheckEvery, run);
}

// The order matters. The flag and the token come first, so whatever the later steps wake up
// already sees a stopped watcher. The latch comes last because it releases a `checkShift` still
// waiting for the shift, and that coroutine tests its token as soon as it resumes.
void AlertWatcher::stop() {
    m_stopped = true;
    m_alive.end();
    m_firstCheck.cancel();
    m_periodic.cancel();
    m_realtime.cancel();
    m_stopLatch.complete();
}

// Takes the notice by value, because the coroutine must own it while the notice center works. No
// member is used after the wait, so no token is needed. Errors end here, and a caller with several
// notices goes on to the next.
QCoro::Task<> AlertWatcher::raise(AlertNotice notice) {
    if (m_stopped || !m_scope.container)
        co_return;
    try {
        co_await m_scope.container->notifier(noticeCenterProvider)
            .emitNotice(notice.type, notice.title, notice.body, m_scope.isAdmin, notice.dedupe,
                        notice.object);
    } catch (...) {
        // A notice that could not be kept is not worth more than a log line.
        qCWarning(lcApp).noquote() << "notice not raised:" << errorLogText(std::current_exception());
    }
}

// For callers that are not coroutines and cannot wait. Notices raised this way are not waited for,
// unlike those the checks raise with co_await.
void AlertWatcher::raiseLater(AlertNotice notice) {
    if (!m_stopped)
        fireAndForget(raise(std::move(notice)), lcApp(), QStringLiteral("raising a notice"));
}

// The rule runs inside `step` because reading an unexpected row may throw.
void AlertWatcher::onRealtime(const RealtimeEvent& event) {
    step("realtime alert unreadable:", [&] {
        if (auto notice = realtimeAlert(event, m_scope.userId, appClock().nowMicros()))
            raiseLater(std::move(*notice));
    });
}

QCoro::Task<> AlertWatcher::onRate(std::optional<Decimal> rate) {
    if (!rate || m_stopped)
        co_return;
    const auto alive = m_alive.watch();
    // A copy of the pointer keeps the database open across the waits, even if the watcher is
    // destroyed meanwhile.
    const std::shared_ptr<AppDatabase> db = m_scope.db;
    const SettingKey<QString> key = kv::avisosRate(m_scope.businessId);
    try {
        const QString stored = co_await key.read(*db);
        if (alive.expired())
            co_return;
        // The setting reads as empty text when nothing is stored, while the rule expects no value
        // in that case.
        const RateCheck check =
            rateAlert(*rate, stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
        // Kept as decimal text: a rate is money and never goes through a double.
        if (check.newReference)
            co_await key.write(*db, check.newReference->toString());
        if (alive.expired())
            co_return;
        // The reference is stored before this point, so a failed write skips the notice and leaves
        // the old reference, against which the next rate is measured.
        if (check.notice)
            co_await raise(*check.notice);
    } catch (...) {
        if (!alive.expired())
            qCWarning(lcApp).noquote() << "rate check failed:" << errorLogText(std::current_exception());
    }
}

// Either input may arrive last, so both listeners call this method and it goes on only once both
// have a value.
void AlertWatcher::onGoalInputs() {
    if (m_stopped)
        return;
    ProviderContainer& container = *m_scope.container;
    const auto today = container.read(todaySummaryProvider).valueOrNull();
    const auto average = container.read(weekdayAverageProvider).valueOrNull();
    if (!today || !average)
        return;
    if (auto notice = goalAlert(*today, *average))
        raiseLater(std::move(*notice));
}

QCoro::Task<> AlertWatcher::check() {
    if (m_stopped)
        co_return;
    // The token is a local, so it can be tested after a wait even when the watcher no longer
    // exists; `m_stopped` is a member and could not be read then.
    const auto alive = m_alive.watch();
    // Read once, so the shift and the summary are judged at the same moment however long the
    // update check takes between them.
    const QDateTime now = appClock().now().toLocalTime();
    co_await checkShift(now);
    if (alive.expired())
        co_return;
    co_await checkUpdate();
    // The token is tested first, because `m_scope` belongs to the watcher and may be gone. What
    // follows is for admins; the shift and update checks above run for everyone.
    if (alive.expired() || !m_scope.isAdmin)
        co_return;
    step("summary check failed:", [&] { checkSummary(now); });
    co_await checkMembers();
}

QCoro::Task<> AlertWatcher::checkShift(QDateTime now) {
    const auto alive = m_alive.watch();
    try {
        ProviderContainer* container = m_scope.container;
        auto state = container->read(shiftProvider);
        // Neither a value nor an error means the shift is still loading. Judging it now would look
        // like having no open shift.
        if (!state.hasValue() && !state.hasError()) {
            // Whichever comes first: the shift is known, or the watcher stops.
            Promise<void> ready;
            // Without the link to the latch, a shift that never loads would leave this coroutine
            // waiting for ever after the watcher stops.
            ready.follow(m_stopLatch.future());
            // The subscription lives until the end of this block, which covers the wait. The
            // lambda's captured promise is const, so a copy of it is completed.
            const ProviderSubscription known =
                container->listen(shiftProvider, [ready](const AsyncValue<std::optional<ShiftInfo>>& next) {
                    if (next.hasValue() || next.hasError())
                        Promise<void>(ready).complete();
                });
            co_await ready.future();
            if (alive.expired())
                co_return;
            // Read again, since `state` still holds the loading value from before the wait.
            state = container->read(shiftProvider);
        }
        if (auto notice = shiftAlert(state.value(), now))
            co_await raise(std::move(*notice));
    } catch (...) {
        if (!alive.expired())
            qCWarning(lcApp).noquote() << "shift check failed:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> AlertWatcher::checkUpdate() {
    const auto alive = m_alive.watch();
    try {
        const std::optional<AppUpdate> update = co_await updateService().checkForUpdate();
        if (alive.expired())
            co_return;
        // A pending update gives a notice at every check; its key, made from the build number, is
        // what marks these as the same.
        if (auto notice = updateAlert(update))
            co_await raise(std::move(*notice));
    } catch (...) {
        if (!alive.expired())
            qCWarning(lcApp).noquote() << "update check failed:" << errorLogText(std::current_exception());
    }
}

void AlertWatcher::checkSummary(const QDateTime& now) {
    const auto today = m_scope.container->read(todaySummaryProvider).valueOrNull();
    // A summary that is loading or failed and one that is known to be absent both become no
    // summary, which the rule ignores.
    if (auto notice = summaryAlert(today.value_or(std::nullopt), now))
        raiseLater(std::move(*notice));
}

QCoro::Task<> AlertWatcher::checkMembers() {
    const auto alive = m_alive.watch();
    try {
        if (!m_scope.backend)
            co_return;
        const std::shared_ptr<AppDatabase> db = m_scope.db;
        // The list is kept by user as well as by business, because it leaves out the user who
        // reads it.
        const SettingKey<QString> key = kv::avisosMembers(m_scope.businessId, m_scope.userId);
        ApiQuery query = m_scope.backend->from(QStringLiteral("business_members"))
                             .select(QStringLiteral("user_id, is_active"));
        query.eq(QStringLiteral("business_id"), sstr(m_scope.businessId));
        const std::vector<Json> rows = co_await query.timeout(kMembersLimit);
        if (alive.expired())
            co_return;
        Json list = Json::array();
        for (const Json& row : rows)
            list.push_back(row);
        const QString stored = co_await key.read(*db);
        if (alive.expired())
            co_return;
        // With a and b stored and a, b and c active now, c is the newcomer. With nothing stored,
        // no one is, and the write below sets the base.
        const MemberCheck members = memberChanges(
            list, m_scope.userId, stored.isEmpty() ? std::nullopt : std::optional<QString>(stored));
        Json current = Json::array();
        for (const QString& id : members.current)
            current.push_back(sstr(id));
        // Written even when no one is new, so that the first check leaves a base and members who
        // left drop out of it.
        co_await key.write(*db, qstr(current.dump()));
        if (alive.expired() || members.newcomers.isEmpty())
            co_return;
        ProviderContainer* container = m_scope.container;
        // The names held so far may have been loaded before the newcomer joined, so they are
        // fetched again.
        container->invalidate(memberNamesProvider);
        const std::map<QString, QString> names = co_await container->readFuture(memberNamesProvider);
        if (alive.expired())
            co_return;
        for (const QString& id : members.newcomers) {
            // A member without a known name is still announced, with the general wording.
            const auto name = names.find(id);
            co_await raise(
                inviteAlert(id, name == names.end() ? std::nullopt : std::optional<QString>(name->second)));
            // Each `raise` is a wait during which the watcher may stop, so the token is tested
            // before the next newcomer.
            if (alive.expired())
                co_return;
        }
    } catch (...) {
        if (!alive.expired())
            qCWarning(lcApp).noquote() << "team check failed:" << errorLogText(std::current_exception());
    }
}

const Provider<std::shared_ptr<AlertWatcher>> alertWatcherProvider{
    "alerts.watcher", [](Ref& ref) -> std::shared_ptr<AlertWatcher> {
        // Watched values rebuild the watcher when they change, so its scope never has to be
        // updated in place: another business, role or user means another watcher.
        const std::optional<QString> business = ref.watch(membershipBusinessProvider);
        const bool isAdmin = ref.watch(membershipIsAdminProvider);
        const std::optional<QString> user = ref.watch(currentUserIdProvider);
        // Without a business or a user there is nothing to follow, and readers of this provider
        // must accept a null pointer.
        if (!business || !user)
            return nullptr;
        AlertWatcher::Scope scope;
        scope.businessId = *business;
        scope.userId = *user;
        scope.isAdmin = isAdmin;
        scope.backend = ref.watch(backendProvider);
        scope.db = ref.read(databaseProvider);
        scope.container = &ref.container();
        auto watcher = std::make_shared<AlertWatcher>(std::move(scope));
        // This callback owns a reference, so the watcher exists until disposal and is stopped
        // there, even if someone else still holds it.
        ref.onDispose([watcher] { watcher->stop(); });
        const std::weak_ptr<AlertWatcher> weak = watcher;
        // The listeners hold a weak pointer and so do not prolong the watcher's life. A stopped
        // watcher that still exists also counts as gone.
        const auto live = [weak]() -> std::shared_ptr<AlertWatcher> {
            auto watcher = weak.lock();
            return watcher && watcher->isAlive() ? watcher : nullptr;
        };

        ref.listen(productsProvider, [live](const std::optional<AsyncValue<QList<Product>>>& previous,
                                            const AsyncValue<QList<Product>>& next) {
            auto watcher = live();
            // Both lists must be loaded. The first load has nothing before it, and comparing with
            // a loading or failed state would tell nothing about stock.
            if (!watcher || !previous || !previous->hasValue() || !next.hasValue())
                return;
            step("stock check failed:", [&] {
                for (AlertNotice& notice :
                     productAlerts(*previous->valueOrNull(), *next.valueOrNull(), appClock().nowMs()))
                    watcher->raiseLater(std::move(notice));
            });
        });
        ref.listen(
            receivablesProvider,
            [live](const AsyncValue<Receivables>& sales) {
                auto watcher = live();
                if (!watcher || !sales.hasValue())
                    return;
                step("credit check failed:", [&] {
                    if (auto notice = receivableAlert(sales.valueOrNull()->rows, appClock().now()))
                        watcher->raiseLater(std::move(*notice));
                });
            },
            true);
        if (isAdmin) {
            ref.listen(
                currentRateProvider,
                [live](const AsyncValue<std::optional<ExchangeRate>>& rate) {
                    auto watcher = live();
                    // Beyond having loaded, the rate must exist: a business may have none yet.
                    if (!watcher || !rate.hasValue() || !*rate.valueOrNull())
                        return;
                    fireAndForget(watcher->onRate((*rate.valueOrNull())->cupPerUsd()), lcApp(),
                                  QStringLiteral("the rate check"), watcher);
                },
                true);
            ref.listen(todaySummaryProvider, [live](const auto&) {
                if (auto watcher = live())
                    watcher->onGoalInputs();
            });
            ref.listen(weekdayAverageProvider, [live](const auto&) {
                if (auto watcher = live())
                    watcher->onGoalInputs();
            });
            // Operations waiting to be sent are judged each time their list changes, so one that
            // only grows older is noticed at the next change.
            ref.listen(unsyncedOpsProvider, [live](const AsyncValue<QList<OutboxOp>>& ops) {
                auto watcher = live();
                if (!watcher || !ops.hasValue())
                    return;
                step("unsent data check failed:", [&] {
                    if (auto notice = syncAlert(*ops.valueOrNull(), appClock().now()))
                        watcher->raiseLater(std::move(*notice));
                });
            });
        }
        watcher->start();
        return watcher;
    }};

} // namespace verallo
