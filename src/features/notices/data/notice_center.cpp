/*
 * Holds the user's notices and notice preferences as observable state and stores each change in
 * the database. Both controllers start reading in their constructor and settle m_loaded when the
 * read ends; emitNotice and whenLoaded wait on it. A change replaces the state first and is
 * written second, and the centre queues its writes through m_chain. emitNotice adds to the list,
 * waits for the write and then asks the preferences whether to ring. The providers at the end
 * build both controllers for the current user and derive the visible and unread notices from the
 * centre's list.
 */
#include "features/notices/data/notice_center.h"

#include "core/async/fire_and_forget.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/notifications/notification_id.h"
#include "core/notifications/system_notifier.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/notices/notice_keys.h"

namespace verallo {

namespace {

using NoticeList = QList<AppNotice>;

SharedFuture<void> done() {
    Promise<void> promise;
    promise.complete();
    return promise.future();
}

// One link of the centre's write chain: waits for the write before it, whatever became of it (its own waiter
// heard of a failure), then writes.
QCoro::Task<> writeAfter(SharedFuture<void> previous, std::shared_ptr<AppDatabase> db, QString key,
                         QString text) {
    try {
        co_await previous;
    } catch (...) {
        // Reported to that write's own caller; this one still has to land.
    }
    // The coroutine holds its arguments by value, so a queued write does not need the centre to
    // exist any more.
    co_await db->setValue(key, text);
}

} // namespace

NoticePrefsController::NoticePrefsController(std::optional<QString> userId, std::shared_ptr<AppDatabase> db)
    : Notifier(AsyncValue<NoticePrefs>::loading()), m_userId(std::move(userId)), m_db(std::move(db)) {
    if (!m_userId || !m_db) {
        setState(AsyncValue<NoticePrefs>::data(NoticePrefs{}));
        m_loaded.complete(NoticePrefs{});
        return;
    }
    fireAndForget(load(), lcApp(), QStringLiteral("reading the notice preferences"));
}

QCoro::Task<> NoticePrefsController::load() {
    // Taken before the wait: the controller may be gone when the read returns, so what is needed
    // afterwards is copied here, and members are touched only once liveness has been checked.
    const auto alive = liveness();
    std::shared_ptr<AppDatabase> db = m_db;
    const QString key = kv::avisosPrefs(*m_userId).name();
    Promise<NoticePrefs> loaded = m_loaded;
    std::exception_ptr failure;
    NoticePrefs prefs;
    try {
        prefs = NoticePrefs::fromJson(co_await db->getValue(key));
    } catch (...) {
        failure = std::current_exception();
        qCWarning(lcDatabase).noquote()
            << "notice preferences unreadable, defaults used:" << errorLogText(failure);
    }
    // Liveness is tested first because m_changed belongs to the controller. A change made during
    // the read stays as it is shown.
    if (!alive.expired() && !m_changed)
        setState(failure ? AsyncValue<NoticePrefs>::error(failure) : AsyncValue<NoticePrefs>::data(prefs));
    // Completed after a failed read too, with the defaults, so whoever waits gets preferences
    // instead of an exception.
    loaded.complete(prefs);
}

QCoro::Task<NoticePrefs> NoticePrefsController::whenLoaded() {
    const auto alive = liveness();
    const SharedFuture<NoticePrefs> loaded = m_loaded.future();
    const NoticePrefs read = co_await loaded;
    // The current state is preferred to the value read, because a change may have come in before
    // this wait resumed.
    co_return alive.expired() ? read : current();
}

NoticePrefs NoticePrefsController::current() const {
    return state().valueOrNull().value_or(NoticePrefs{});
}

QCoro::Task<> NoticePrefsController::setEnabled(NoticeType type, bool on) {
    return save(current().withEnabled(type, on));
}

QCoro::Task<> NoticePrefsController::setQuiet(bool on) {
    return save(current().copyWith(on));
}

QCoro::Task<> NoticePrefsController::setRange(std::optional<int> fromMin, std::optional<int> toMin) {
    // The empty first argument leaves the quiet switch as it is.
    return save(current().copyWith(std::nullopt, fromMin, toMin));
}

// A QCoro task runs at once up to its first wait, so the new state shows before the call returns.
// Callers waiting in whenLoaded are released here without waiting for the read.
QCoro::Task<> NoticePrefsController::save(NoticePrefs prefs) {
    m_changed = true;
    setState(AsyncValue<NoticePrefs>::data(prefs));
    m_loaded.complete(prefs);
    if (!m_userId || !m_db)
        co_return;
    std::shared_ptr<AppDatabase> db = m_db;
    co_await db->setValue(kv::avisosPrefs(*m_userId).name(), prefs.toJson());
}

NoticeCenter::NoticeCenter(Services services)
    : Notifier(AsyncValue<NoticeList>::loading()), m_services(std::move(services)), m_chain(done()) {
    if (!m_services.userId || !m_services.db) {
        setState(AsyncValue<NoticeList>::data({}));
        m_loaded.complete(NoticeList{});
        return;
    }
    fireAndForget(load(), lcApp(), QStringLiteral("reading the notices"));
}

QCoro::Task<> NoticeCenter::load() {
    const auto alive = liveness();
    std::shared_ptr<AppDatabase> db = m_services.db;
    const QString key = kv::avisosItems(*m_services.userId).name();
    Promise<NoticeList> loaded = m_loaded;
    try {
        NoticeList notices = AppNotice::decodeList(co_await db->getValue(key));
        if (!alive.expired())
            setState(AsyncValue<NoticeList>::data(notices));
        loaded.complete(std::move(notices));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        qCWarning(lcDatabase).noquote() << "notices unreadable:" << errorLogText(failure);
        if (!alive.expired())
            setState(AsyncValue<NoticeList>::error(failure));
        // The failure is passed on instead of an empty list, so a waiting emitNotice raises and
        // does not save a fresh list over the stored one.
        loaded.fail(failure);
    }
}

NoticeList NoticeCenter::notices() const {
    return state().valueOrNull().value_or(NoticeList{});
}

QCoro::Task<bool> NoticeCenter::emitNotice(NoticeType type, QString title, QString body, bool isAdmin,
                                           std::optional<QString> dedupe, QString object) {
    const auto alive = liveness();
    // Fixed before the first wait, so the notice's age, the day in its default dedupe key and the
    // quiet-hours check all use the moment it was raised.
    const qint64 now = m_services.clock ? m_services.clock() : appClock().nowMicros();
    SystemNotifier* notifier = m_services.notifier;
    // Asked now: the centre's services may be gone by the time the list is read.
    std::optional<SharedFuture<NoticePrefs>> prefs;
    if (m_services.prefs)
        prefs = SharedFuture<NoticePrefs>::start(m_services.prefs());
    if (!state().hasValue()) {
        const SharedFuture<NoticeList> loaded = m_loaded.future();
        // Raises when the read failed, which ends the call before anything is saved.
        co_await loaded;
        if (alive.expired())
            co_return false;
    }
    AppNotice notice;
    // The counter keeps ids apart when two notices of one kind are raised in the same microsecond.
    notice.id = QStringLiteral("%1-%2-%3").arg(now).arg(noticeTypeName(type)).arg(m_counter);
    notice.type = type;
    notice.title = std::move(title);
    notice.body = std::move(body);
    notice.atMicros = now;
    notice.dedupeKey = dedupe.value_or(noticeKey(type, object, now));
    const NoticeList current = notices();
    // addNotice makes the same check, but returning here also spares the write and the ring. There
    // is no wait between taking the list and saving it, so another call on this thread cannot
    // change it in between.
    for (const AppNotice& kept : current)
        if (kept.dedupeKey == notice.dedupeKey)
            co_return false;
    ++m_counter;
    const SharedFuture<void> written = save(addNotice(current, notice, now));
    // A failed write raises here, so the notice stays in the list but does not ring. From here on
    // only locals are used, since the centre may be gone after the wait.
    co_await written;
    if (!prefs)
        co_return true;
    NoticePrefs ringing;
    try {
        ringing = co_await *prefs;
    } catch (...) {
        // The notice is in the list; without the preferences it does not ring.
        qCWarning(lcApp).noquote() << "notice kept silent:" << errorLogText(std::current_exception());
        co_return true;
    }
    if (notifier && shouldPush(ringing, type, localTimeOfMicros(now), isAdmin))
        fireAndForget(
            notifier->show(notificationIdFor(notice.dedupeKey), notice.title, notice.body, notice.target()),
            lcApp(), QStringLiteral("ringing a notice"));
    co_return true;
}

SharedFuture<void> NoticeCenter::markRead(const QString& id) {
    NoticeList next = notices();
    for (AppNotice& notice : next)
        if (notice.id == id && !notice.read) {
            notice.read = true;
            return save(std::move(next));
        }
    return done();
}

SharedFuture<void> NoticeCenter::markAllRead() {
    NoticeList next = notices();
    // While the list loads or after a failed read there is nothing to mark, so the flag stays
    // false and the stored notices are not overwritten.
    bool changed = false;
    for (AppNotice& notice : next)
        if (!notice.read) {
            notice.read = true;
            changed = true;
        }
    return changed ? save(std::move(next)) : done();
}

SharedFuture<void> NoticeCenter::dismiss(const QString& id) {
    // Before the list is read there is nothing shown to dismiss, and saving would wipe the stored one.
    if (!state().hasValue())
        return done();
    NoticeList next = notices();
    // An id that no notice has still leads to a write of the same list.
    next.removeIf([&id](const AppNotice& notice) { return notice.id == id; });
    return save(std::move(next));
}

SharedFuture<void> NoticeCenter::save(NoticeList notices) {
    // Encoded before the list is moved into the state.
    const QString text = AppNotice::encodeList(notices);
    setState(AsyncValue<NoticeList>::data(std::move(notices)));
    if (!m_services.userId || !m_services.db)
        return done();
    // Each write holds the one queued before it: with A, B and C saved in a row, C waits for B and
    // B for A, so C's text is the last to be written.
    m_chain = SharedFuture<void>::start(
        writeAfter(m_chain, m_services.db, kv::avisosItems(*m_services.userId).name(), text));
    return m_chain;
}

const Provider<NoticeClock> noticeClockProvider{
    "notices.clock", [](Ref&) -> NoticeClock { return [] { return appClock().nowMicros(); }; }};

const Provider<SystemNotifier*> noticeNotifierProvider{"notices.notifier",
                                                       [](Ref&) { return &SystemNotifier::instance(); }};

const NotifierProvider<NoticePrefsController> noticePrefsProvider{
    "notices.prefs", [](Ref& ref) {
        return std::make_unique<NoticePrefsController>(ref.watch(currentUserIdProvider),
                                                       ref.watch(databaseProvider));
    }};

const NotifierProvider<NoticeCenter> noticeCenterProvider{
    "notices.center", [](Ref& ref) {
        NoticeCenter::Services services;
        services.userId = ref.watch(currentUserIdProvider);
        services.db = ref.watch(databaseProvider);
        services.clock = ref.read(noticeClockProvider);
        services.notifier = ref.read(noticeNotifierProvider);
        ProviderContainer* container = &ref.container();
        // The controller is looked up at each call, so the centre is not tied to the one that
        // existed when it was made. The container has to outlive the centre.
        services.prefs = [container] { return container->notifier(noticePrefsProvider).whenLoaded(); };
        return std::make_unique<NoticeCenter>(std::move(services));
    }};

const Provider<QList<AppNotice>> visibleNoticesProvider{
    "notices.visible", [](Ref& ref) {
        const auto membership = ref.watch(membershipProvider).valueOrNull();
        // While the membership loads, or when there is none, the user counts as not being an
        // administrator.
        const bool isAdmin = membership && *membership && (*membership)->isAdmin();
        const QList<NoticeType> visible = noticeTypesFor(isAdmin);
        QList<AppNotice> shown;
        for (const AppNotice& notice :
             ref.watch(noticeCenterProvider).valueOrNull().value_or(QList<AppNotice>{}))
            if (visible.contains(notice.type))
                shown << notice;
        return shown;
    }};

// Counts the filtered list: with three unread notices, one of them of a kind this user may not
// see, the result is 2.
const Provider<int> unreadNoticesProvider{"notices.unread", [](Ref& ref) {
                                              int unread = 0;
                                              for (const AppNotice& notice :
                                                   ref.watch(visibleNoticesProvider))
                                                  if (!notice.read)
                                                      ++unread;
                                              return unread;
                                          }};

} // namespace verallo
