/*
 * Checks a session store that keeps its text in a keystore and takes over an older plain file when
 * it finds one. The fixture gives each test its own folder, an in-memory keystore and a store
 * wired to both, so a test can plant a file or a stored value, run reads and writes, and then look
 * in both places. The last test does without the fixture and calls the keychain class directly,
 * under a time limit.
 */
#include "core/backend/session_store.h"

#include "core/backend/backend_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<MemoryKeystore> keystore = std::make_shared<MemoryKeystore>();
    QString file = folder.filePath("session.json");
    // Members are built in declaration order, and this one is initialised from keystore, as file
    // is from folder, so the order must stay.
    SecureSessionStore store{keystore, [this] { return file; }};

    void leaveLegacyFile(const QByteArray& text) {
        QFile legacy(file);
        ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
        legacy.write(text);
    }
};

} // namespace

TEST_F(SessionStoreTest, WritesOnlyToTheSecureStore) {
    await(store.write(QStringLiteral("{\"s\":1}")));
    EXPECT_EQ(keystore->values[SecureSessionStore::kKey], "{\"s\":1}");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(await(store.read()), "{\"s\":1}");
}

TEST_F(SessionStoreTest, ALegacyFileMovesIntoTheSecureStore) {
    leaveLegacyFile("legacy session");
    EXPECT_EQ(await(store.read()), "legacy session");
    EXPECT_EQ(keystore->values[SecureSessionStore::kKey], "legacy session");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(await(store.read()), "legacy session");
}

TEST_F(SessionStoreTest, ALegacyFileStaysWhenTheStoreGivesBackAnotherText) {
    leaveLegacyFile("legacy session");
    // Nothing stored yet, then another text than was written.
    class MismatchKeystore : public MemoryKeystore {
    public:
        int reads = 0;
        QCoro::Task<std::optional<QString>> read(QString) override {
            // The first read finds nothing, which sends the store to the file. The second gives a
            // text other than "legacy session", so the move is not confirmed and the file has to
            // stay.
            co_return ++reads == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("something else"));
        }
    };
    auto mismatch = std::make_shared<MismatchKeystore>();
    SecureSessionStore odd(mismatch, [this] { return file; });
    EXPECT_EQ(await(odd.read()), "legacy session");
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(SessionStoreTest, AFailingSecureStoreSavesNothingAnywhere) {
    keystore->failing = true;
    EXPECT_NO_THROW(await(store.write(QStringLiteral("session"))));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(await(store.read()), std::nullopt);

    leaveLegacyFile("legacy session");
    EXPECT_EQ(await(store.read()), "legacy session");
    EXPECT_TRUE(QFile::exists(file)) << "the move could not be confirmed";
}

TEST_F(SessionStoreTest, WritingOrRemovingDeletesTheLegacyFile) {
    // The first round replaces "old" with "new" and leaves one entry; the second writes no value,
    // which removes the entry. The file goes in both.
    for (const std::optional<QString>& value : {std::optional<QString>("new"), std::optional<QString>()}) {
        keystore->values[SecureSessionStore::kKey] = "old";
        leaveLegacyFile("legacy session");
        await(store.write(value));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(keystore->values.count(SecureSessionStore::kKey), value ? 1u : 0u);
    }
}

TEST_F(SessionStoreTest, AFileThatCannotBeDeletedIsReported) {
    leaveLegacyFile("legacy session");
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Tries a real deletion, since a privileged user can delete despite the folder's permissions
    // and the case could then not be set up.
    const bool locked = !QFile(file).remove() && QFile::exists(file);
    if (!locked)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(await(store.write(std::nullopt)), StateError);
    // The temporary folder needs write permission again before it can be cleaned up.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(QtKeychainKv, AnswersOrFailsPromptlyWithoutAKeyring) {
    // Whatever keyring this machine has (usually none in a test run), a call must end within its limit.
    QtKeychainKv keychain(QStringLiteral("VeralloTests"), std::chrono::milliseconds(2000));
    bool ended = false;
    try {
        // The outer limit of 8 s is longer than the keychain's own 2 s, so the keychain's limit
        // should strike first.
        await(keychain.read(QStringLiteral("vr_session_probe")), std::chrono::seconds(8));
        ended = true;
    } catch (const std::runtime_error& error) {
        ended = std::string(error.what()).find("did not finish") == std::string::npos;
    } catch (...) {
        ended = true;
    }
    EXPECT_TRUE(ended);
}
