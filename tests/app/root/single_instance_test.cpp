/*
 * Checks that one database file is used by one running program at a time. The first claim on a
 * file wins; a later claim fails and asks the holder to raise its window, which arrives as a
 * signal through the event loop. The claim rests on a lock file beside the database and ends with
 * the object that holds it. Most tests play several starts inside one process, and the last one
 * runs the real program twice.
 */
#include "app/root/single_instance.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// A database file of its own, in a folder of its own.
struct Folder {
    QTemporaryDir dir;
    QString database() const { return dir.filePath(QStringLiteral("verallo.sqlite")); }
};

TEST(SingleInstance, ASecondStartRaisesTheFirstAndGivesUp) {
    Folder folder;
    SingleInstance first(folder.database());
    ASSERT_TRUE(first.claim());
    // Listening starts before the second claim, so its request cannot be missed.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(folder.database());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isPrimary());
    // The request comes through the event loop, so it has to be waited for and is not there as
    // soon as claim() returns.
    EXPECT_TRUE(runUntil([&] { return raised.count() == 1; }));

    // Each later start knocks again.
    SingleInstance third(folder.database());
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(runUntil([&] { return raised.count() == 2; }));
}

TEST(SingleInstance, TheNextStartAfterTheFirstEndsRunsAndOtherDatabasesNeverMeet) {
    Folder folder, other;
    {
        // The inner block ends the first holder's life, which is what frees the file for the start
        // below.
        SingleInstance first(folder.database());
        ASSERT_TRUE(first.claim());
        // Claimed while the first still holds its own file: the two databases do not block each
        // other.
        SingleInstance elsewhere(other.database());
        EXPECT_TRUE(elsewhere.claim());
    }
    SingleInstance again(folder.database());
    EXPECT_TRUE(again.claim());
}

TEST(SingleInstance, TheKeyFollowsTheDatabaseFile) {
    // The same file written in two ways gives one key; the same file name in another user's folder
    // gives another.
    EXPECT_EQ(SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/verallo.sqlite")),
              SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/../Documentos/verallo.sqlite")));
    EXPECT_NE(SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/verallo.sqlite")),
              SingleInstance::keyFor(QStringLiteral("/home/beto/Documentos/verallo.sqlite")));
}

// The documents folder reached through a link, and a start with another temporary folder: still one file,
// so still one program. The lock lies beside the database, where every way to the file finds it.
TEST(SingleInstance, OneFileReachedByALinkOrWithAnotherTemporaryFolderIsStillOneProgram) {
    Folder folder;
    QTemporaryDir links;
    const QString linked = links.filePath(QStringLiteral("Documentos"));
    ASSERT_TRUE(QFile::link(folder.dir.path(), linked));
    const QString throughLink = QDir(linked).filePath(QStringLiteral("verallo.sqlite"));
    // Both ways to the file must come to one lock path, or each start would hold a lock of its
    // own.
    EXPECT_EQ(SingleInstance::lockPathFor(throughLink), SingleInstance::lockPathFor(folder.database()));
    // Compared with the canonical folder, since the temporary folder may itself be reached through
    // a link.
    EXPECT_EQ(QFileInfo(SingleInstance::lockPathFor(folder.database())).absolutePath(),
              QFileInfo(folder.dir.path()).canonicalFilePath());

    SingleInstance first(folder.database());
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(QFile::exists(SingleInstance::lockPathFor(folder.database())));
    SingleInstance viaLink(throughLink);
    EXPECT_FALSE(viaLink.claim());

    // Nothing of the lock depends on the temporary folder a start was given.
    QTemporaryDir otherTemp;
    const QString lock = SingleInstance::lockPathFor(folder.database());
    // Remembered and put back at the end, because the variable belongs to the whole test process
    // and later tests would see the change.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", otherTemp.path().toUtf8());
    EXPECT_EQ(SingleInstance::lockPathFor(folder.database()), lock);
    if (previous.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// Two starts of the real program by one user: the second ends at once, leaving the first running, which
// hears that it was asked for.
TEST(SingleInstance, ASecondProgramOfTheSameUserEndsAndTheFirstIsAskedToComeForward) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Both programs get the same home of their own, so they meet each other and not a program or
    // database of the user running the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The message waited for below is logged at info level, so that level is switched on for its
    // category.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verallo.app.info=true"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
    const QString lock =
        SingleInstance::lockPathFor(home.filePath(QStringLiteral("Documents/verallo.sqlite")));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VERALLO_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    // The lock file shows that the first program has made its claim. Starting the second earlier
    // would leave open which of the two wins.
    ASSERT_TRUE(runUntil([&] { return QFile::exists(lock); }, std::chrono::seconds(30)));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VERALLO_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    // A crash would end the second program as well, so the way it ended is checked along with its
    // code.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray heard;
    EXPECT_TRUE(runUntil(
        [&] {
            // Added up over the rounds, because the output can arrive in pieces and the message
            // may be split between two reads.
            heard += first.readAllStandardError();
            return heard.contains("another start of the program asked for this window");
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(first.state(), QProcess::Running);
    // Asked to end first and killed if it has not done so after ten seconds, so that it does not
    // outlive the test.
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
}

} // namespace
