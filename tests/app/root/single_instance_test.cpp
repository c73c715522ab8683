#include "app/root/single_instance.h"

#include "support/event_loop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QString freshKey() {
    return QStringLiteral("verallo-test-") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

TEST(SingleInstance, ASecondStartRaisesTheFirstAndGivesUp) {
    const QString key = freshKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(key);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isPrimary());
    EXPECT_TRUE(runUntil([&] { return raised.count() == 1; }));

    // Each later start knocks again.
    SingleInstance third(key);
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(runUntil([&] { return raised.count() == 2; }));
}

TEST(SingleInstance, TheNextStartAfterTheFirstEndsRunsAndOtherDatabasesNeverMeet) {
    const QString key = freshKey();
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.claim());
        SingleInstance elsewhere(freshKey());
        EXPECT_TRUE(elsewhere.claim());
    }
    SingleInstance again(key);
    EXPECT_TRUE(again.claim());
}

TEST(SingleInstance, TheKeyFollowsTheDatabaseFile) {
    EXPECT_EQ(SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/verallo.sqlite")),
              SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/../Documentos/verallo.sqlite")));
    EXPECT_NE(SingleInstance::keyFor(QStringLiteral("/home/ana/Documentos/verallo.sqlite")),
              SingleInstance::keyFor(QStringLiteral("/home/beto/Documentos/verallo.sqlite")));
}

// Two starts of the real program by one user: the second ends at once, leaving the first running, which
// hears that it was asked for.
TEST(SingleInstance, ASecondProgramOfTheSameUserEndsAndTheFirstIsAskedToComeForward) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("verallo.app.info=true"));
    const QString lock =
        QDir(QDir::tempPath())
            .filePath(SingleInstance::keyFor(home.filePath(QStringLiteral("Documents/verallo.sqlite"))) +
                      QStringLiteral(".lock"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(VERALLO_PROGRAM), {});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(runUntil([&] { return QFile::exists(lock); }, std::chrono::seconds(30)));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VERALLO_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QByteArray heard;
    EXPECT_TRUE(runUntil(
        [&] {
            heard += first.readAllStandardError();
            return heard.contains("another start of the program asked for this window");
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
}

} // namespace
