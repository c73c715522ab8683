/*
 * Runs the notice centre against a real SQLite file while the test controls the signed-in user,
 * the role, the clock and the device's notifications. The overrides feed those values into one
 * provider container, which builds the centre and its preferences on demand. Calls go in through
 * the centre, and results are read back either from the container's state or straight from the
 * database. SetUp builds the container, and a test may replace it. Database work is settled before
 * the container is dropped.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/notifications/system_notifier.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/notices/data/notice_center.h"
#include "support/event_loop.h"
#include "support/print_qstring.h"
#include "support/recording_notification_platform.h"
#include "support/settle.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace verallo::test {

// Who is signed in and in which role, as the test switches them.
class SignedIn : public Notifier<std::optional<QString>> {
public:
    SignedIn() : Notifier(QStringLiteral("u-1")) {}
    void set(std::optional<QString> user) { setState(std::move(user)); }
};
class Role : public Notifier<QString> {
public:
    Role() : Notifier(QStringLiteral("admin")) {}
    void set(QString role) { setState(std::move(role)); }
};
inline const NotifierProvider<SignedIn> signedInProvider{"test.signedIn",
                                                         [](Ref&) { return std::make_unique<SignedIn>(); }};
inline const NotifierProvider<Role> roleProvider{"test.role", [](Ref&) { return std::make_unique<Role>(); }};

inline qint64 localMicros(int year, int month, int day, int hour = 12, int minute = 0) {
    // Milliseconds times 1000 give the microseconds that notices carry. Local time keeps "today"
    // and "yesterday" on the machine's own calendar, whatever its time zone.
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

// The notice centre over a real database in a temporary folder, a notice clock the test sets, and a system
// notifier that records what would ring.
class NoticesTest : public ::testing::Test {
protected:
    NoticesTest()
        : db(std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("verallo.sqlite")))),
          platform(std::make_shared<RecordingNotificationPlatform>()), notifier(platform) {}

    void SetUp() override { container = makeContainer(); }
    void TearDown() override {
        // Pending work may still use the container, so it is settled while the container exists.
        test::settle(*db, {.container = container.get()});
        container.reset();
    }

    // Called from SetUp through makeContainer, after construction, so a derived fixture's version
    // is the one that runs.
    virtual std::vector<Override> extraOverrides() { return {}; }

    std::unique_ptr<ProviderContainer> makeContainer() {
        std::vector<Override> overrides{
            databaseProvider.overrideWithValue(db),
            currentUserIdProvider.overrideWith([](Ref& ref) { return ref.watch(signedInProvider); }),
            membershipProvider.overrideWith([](Ref& ref) {
                return detail::readyTask(std::optional<Membership>(
                    Membership(QStringLiteral("America/Havana"), QStringLiteral("b-1"),
                               QStringLiteral("Bodega"), ref.watch(roleProvider))));
            }),
            noticeClockProvider.overrideWithValue([this] { return now; }),
            noticeNotifierProvider.overrideWithValue(&notifier),
        };
        for (Override& extra : extraOverrides())
            overrides.push_back(std::move(extra));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    NoticeCenter& center() { return container->notifier(noticeCenterProvider); }
    NoticePrefsController& prefs() { return container->notifier(noticePrefsProvider); }
    // Loading and failure also give an empty list, so an empty result does not prove that the list
    // was read.
    QList<AppNotice> shown() {
        return container->read(noticeCenterProvider).valueOrNull().value_or(QList<AppNotice>{});
    }
    // Reads the saved list past the centre's state; call settle first if a write may still be
    // under way.
    QList<AppNotice> stored(const QString& user = QStringLiteral("u-1")) {
        return AppNotice::decodeList(await(db->getValue(QStringLiteral("avisos:items:") + user)));
    }
    bool raise(NoticeType type, const QString& object = QStringLiteral("p1"),
               std::optional<QString> dedupe = std::nullopt, bool isAdmin = true) {
        return await(center().emitNotice(type, QStringLiteral("Título"), QStringLiteral("Cuerpo"), isAdmin,
                                         std::move(dedupe), object));
    }
    // Lets what the centre started land (its reads and writes, the rings it fired).
    void settle() { test::settle(*db, {.container = container.get()}); }

    // Members are built in declaration order: the database path needs the folder, and the notifier
    // needs the platform. Destruction runs backwards, so the folder goes last.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<RecordingNotificationPlatform> platform;
    SystemNotifier notifier;
    qint64 now = localMicros(2026, 3, 5, 12, 0);
    std::unique_ptr<ProviderContainer> container;
};

} // namespace verallo::test
