#pragma once

#include "core/async/shared_future.h"
#include "core/state/state.h"
#include "features/notices/data/app_notice.h"
#include "features/notices/data/notice_prefs.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class SystemNotifier;

// The current time for the notices, in microseconds since the epoch.
using NoticeClock = std::function<qint64()>;

// The user's notice preferences, loaded from "avisos:prefs:<user>"; a change is shown at once and stored
// after (changes are not queued behind each other: the last state set is what shows).
class NoticePrefsController : public Notifier<AsyncValue<NoticePrefs>> {
public:
    // Without a user the defaults stand and nothing is stored.
    NoticePrefsController(std::optional<QString> userId, std::shared_ptr<AppDatabase> db);

    // The preferences as they stand once read (the defaults when they could not be).
    QCoro::Task<NoticePrefs> whenLoaded();
    // The preferences now: the defaults while they load or after a failed read.
    NoticePrefs current() const;

    QCoro::Task<> setEnabled(NoticeType type, bool on);
    QCoro::Task<> setQuiet(bool on);
    // Either bound may be left as it is.
    QCoro::Task<> setRange(std::optional<int> fromMin, std::optional<int> toMin);

private:
    QCoro::Task<> load();
    QCoro::Task<> save(NoticePrefs prefs);

    std::optional<QString> m_userId;
    std::shared_ptr<AppDatabase> m_db;
    Promise<NoticePrefs> m_loaded;
    // A change made while loading is newer than what the load reads.
    bool m_changed = false;
};

// The user's notices ("avisos:items:<user>"), newest first. Every change shows at once and is then written
// after the writes before it: the stored list is always the last one shown. A write that fails is reported
// to whoever waits for it and does not stop the ones queued behind it.
class NoticeCenter : public Notifier<AsyncValue<QList<AppNotice>>> {
public:
    struct Services {
        std::optional<QString> userId;
        std::shared_ptr<AppDatabase> db;
        NoticeClock clock;
        // Where a notice that may ring goes; none: nowhere.
        SystemNotifier* notifier = nullptr;
        // The preferences once loaded.
        std::function<QCoro::Task<NoticePrefs>()> prefs;
    };

    explicit NoticeCenter(Services services);

    // The list once read; fails when it could not be.
    SharedFuture<QList<AppNotice>> loaded() const { return m_loaded.future(); }
    // The list now; empty while it loads or after a failed read.
    QList<AppNotice> notices() const;

    // Adds a notice unless one with its dedupe key (`dedupe`, else the kind, `object` and today) is in the
    // list; true when added. Waits for the list to load; then, when the preferences let it ring, shows it as
    // a system notification whose id is the hash of the dedupe key. Raises when the list could not be read or
    // the write failed (the notice stays in the list shown).
    QCoro::Task<bool> emitNotice(NoticeType type, QString title, QString body, bool isAdmin,
                                 std::optional<QString> dedupe = std::nullopt, QString object = {});
    // Nothing (no write) unless an unread notice has `id`.
    SharedFuture<void> markRead(const QString& id);
    // Every notice, also the kinds this user cannot see; nothing when all are read.
    SharedFuture<void> markAllRead();
    SharedFuture<void> dismiss(const QString& id);

private:
    QCoro::Task<> load();
    SharedFuture<void> save(QList<AppNotice> notices);

    Services m_services;
    Promise<QList<AppNotice>> m_loaded;
    int m_counter = 0;
    // The last write queued; a completed one at first.
    SharedFuture<void> m_chain;
};

// Now, as the notice centre and the notices screen read it: the application clock.
extern const Provider<NoticeClock> noticeClockProvider;
// The system notifier the centre rings through: the process's own.
extern const Provider<SystemNotifier*> noticeNotifierProvider;
// Both follow the signed-in user (and the database) and live for the whole run.
extern const NotifierProvider<NoticeCenter> noticeCenterProvider;
extern const NotifierProvider<NoticePrefsController> noticePrefsProvider;
// The notices of the kinds this user may see (by the membership's role), in the centre's order; empty while
// the list loads or when it failed.
extern const Provider<QList<AppNotice>> visibleNoticesProvider;
// How many of those are unread.
extern const Provider<int> unreadNoticesProvider;

} // namespace verallo
