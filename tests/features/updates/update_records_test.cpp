/*
 * Checks what the app remembers about updates: the postponed and pending builds in the database,
 * the packages in a cache folder and the last announced build in a text file. The database tests
 * write raw settings, call the function under test and read the settings back, so they pin the
 * stored keys as well as the results. Time comes from the fixture's fake clock, which lets a day
 * pass inside a test, and files go under its temporary folder.
 */
#include "updates_fixture.h"

#include "core/time/local_micros.h"
#include "features/updates/data/update_records.h"

#include <QDir>

using namespace verallo;
using namespace verallo::test;

namespace {

// The build the tests treat as running; the stored builds and package names lie below, at or above
// it.
constexpr int kRunning = 20261208;

// Turns an empty optional into a visible word, so that no notice and an empty notice stay distinct
// when compared.
QString text(const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("<none>"));
}

// Makes the parent folders first, because opening a QFile for writing does not create them.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST_F(UpdatesTest, APostponedOfferStaysAwayForADay) {
    // One hour in microseconds, the unit of nowMicros(): 3600 s times 1,000,000.
    const qint64 hour = 3'600'000'000LL;
    const struct {
        const char* name;
        std::optional<QString> stored;
        bool snoozed;
    } rows[] = {
        {"never postponed", std::nullopt, false},
        {"23 h ago", localIsoMicros(clock.nowMicros() - 23 * hour), true},
        {"25 h ago", localIsoMicros(clock.nowMicros() - 25 * hour), false},
        {"unreadable", QStringLiteral("mañana"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one key, so the row without a stored value has to come first; later it
        // would find the value of the row before it.
        if (row.stored)
            await(db->setValue(QStringLiteral("update_snooze:20261209"), *row.stored));
        // A value that cannot be read counts as not postponed, so a damaged setting cannot hide an
        // offer.
        EXPECT_EQ(await(isSnoozed(*db, 20261209)), row.snoozed);
    }
    await(snoozeUpdate(*db, 20261210));
    EXPECT_TRUE(await(isSnoozed(*db, 20261210)));
    EXPECT_FALSE(await(isSnoozed(*db, 20261211))) << "by build";
    clock.advance(Millis(24LL * 3'600'000));
    EXPECT_FALSE(await(isSnoozed(*db, 20261210)));
}

TEST_F(UpdatesTest, AnInstalledUpdateIsToldOnceWhicheverWayItCame) {
    // The notice names the build that runs now, even where the pending one was 20261100.
    const QString told = QStringLiteral("0.26.0 (20261208)");
    const struct {
        const char* name;
        std::optional<QString> pending;
        std::optional<QString> lastBuild;
        QString first;
        QString pendingAfter;
    } rows[] = {
        {"the installer ran this build", QStringLiteral("20261208"), QStringLiteral("20261208"), told,
         QString()},
        {"the installer ran an older build", QStringLiteral("20261100"), QStringLiteral("20261208"), told,
         QString()},
        {"a newer package still waits", QStringLiteral("20261209"), QStringLiteral("20261208"),
         QStringLiteral("<none>"), QStringLiteral("20261209")},
        {"nothing pending", QString(), QStringLiteral("20261208"), QStringLiteral("<none>"), QString()},
        {"swapped in without the installer", std::nullopt, QStringLiteral("20261100"), told, QString()},
        {"the first start on this device", std::nullopt, std::nullopt, QStringLiteral("<none>"), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one database, so a missing value is written as empty text to wipe what
        // the row before left.
        await(db->setValue(QStringLiteral("update_pending"), row.pending.value_or(QString())));
        await(db->setValue(QStringLiteral("update_last_build"), row.lastBuild.value_or(QString())));
        EXPECT_EQ(text(await(finishPendingUpdate(*db, std::nullopt, kRunning))), row.first);
        EXPECT_EQ(await(db->getValue(QStringLiteral("update_pending"))).value_or(QString()),
                  row.pendingAfter);
        // The first call has stored the running build and left no reached build pending, so the
        // same call again has nothing to tell.
        EXPECT_EQ(text(await(finishPendingUpdate(*db, std::nullopt, kRunning))), QStringLiteral("<none>"))
            << "once";
        EXPECT_EQ(await(db->getValue(QStringLiteral("update_last_build"))), QStringLiteral("20261208"));
    }
}

TEST_F(UpdatesTest, TheCacheCleanUpTouchesOnlyItsOwnFolder) {
    const QString cache = folder.filePath(QStringLiteral("cache"));
    const QString packages = packageFolderIn(cache);
    for (const char* name : {"verallo-20261209.apk", "verallo-20261208.apk", "verallo-1.apk", "notes.txt",
                             "verallo-x.apk", "sub/verallo-20261100.apk"})
        touch(QDir(packages).filePath(QLatin1String(name)));
    // Files of the program and of other apps beside the package folder.
    for (const char* name : {"thumbnails.db", "verallo-20261100.apk", "report.pdf"})
        touch(QDir(cache).filePath(QLatin1String(name)));

    // Four go: builds 20261208 and 1, which are not newer than the running one, and notes.txt and
    // verallo-x.apk, which carry no build number. 20261209 stays, and the sub-folder is not
    // entered.
    EXPECT_EQ(cleanPackageCache(packages, kRunning), 4);
    EXPECT_EQ(QDir(packages).entryList(QDir::Files), QStringList{QStringLiteral("verallo-20261209.apk")});
    EXPECT_TRUE(QFileInfo::exists(QDir(packages).filePath(QStringLiteral("sub/verallo-20261100.apk"))));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 3) << "nothing outside the package folder goes";
    EXPECT_EQ(cleanPackageCache(folder.filePath(QStringLiteral("missing")), kRunning), 0);
}

TEST_F(UpdatesTest, TheToldOfBuildOnlyGrows) {
    const QString support = folder.filePath(QStringLiteral("support"));
    // The folder does not exist yet: a missing record reads as 0, and the first mark has to create
    // the path.
    EXPECT_EQ(lastNotifiedBuild(support), 0);
    markUpdateNotified(support, 20261210);
    // The lower build comes second and must not replace the higher one, or 20261210 could be
    // announced again.
    markUpdateNotified(support, 20261209);
    EXPECT_EQ(lastNotifiedBuild(support), 20261210);
    QFile file(QDir(support).filePath(QStringLiteral("update_notified.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(" dañado ");
    file.close();
    EXPECT_EQ(lastNotifiedBuild(support), 0);
}

} // namespace
