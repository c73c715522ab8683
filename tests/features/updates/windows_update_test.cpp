/*
 * Runs the updater against a test backend and a temporary folder tree, with a fake system that
 * records starts instead of making them. Staging reads the signed feed, downloads the package and
 * keeps it beside the install folder with a marker file. Applying checks that stage again, unpacks
 * it, then writes and starts the swap script. The tests watch the files around the install folder,
 * since what staging leaves there is what applying works from. The key and signature checks are
 * also tested alone.
 */
#include "zip_fixture.h"

#include "core/async/shared_future.h"
#include "core/time/clock.h"
#include "features/updates/data/windows_update.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"
#include "support/print_qstring.h"
#include "support/test_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sodium.h>

#include <atomic>

using namespace verallo;
using namespace verallo::test;

namespace {

// The installed build in these tests: a feed has to name a higher number to count as an update.
constexpr int kRunning = 20261208;

QString base64(const QByteArray& bytes) {
    // The length from sodium includes the closing NUL that the encoder writes; reading through
    // c_str() leaves it out of the result.
    std::string out(sodium_base64_encoded_len(size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    return QString::fromLatin1(out.c_str());
}

// A file that is missing or cannot be opened reads as empty, so the comparison in the test reports
// the failure.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A signing key pair of the test's own, as the maker holds one.
struct SigningKey {
    SigningKey() {
        // sodium_init() has to run before the other sodium calls. It gives 1 when the library is
        // already set up, so a later key in the same process is no failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
    }
    QString publicText() const {
        // sizeof gives the full key length because the member is an array; with a pointer it would
        // give the size of the pointer.
        return base64(QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey));
    }
    QString sign(const QByteArray& message) const {
        unsigned char signature[crypto_sign_BYTES];
        // The length output may be null because a detached signature has the fixed size
        // crypto_sign_BYTES.
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.constData()),
                             size_t(message.size()), secretKey);
        return base64(QByteArray(reinterpret_cast<const char*>(signature), sizeof signature));
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

// The Windows side as the updater sees it: an install folder in a temporary one, and every start recorded.
class FakeWindowsSystem : public WindowsSystem {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString folder;
    };

    QString program;
    QString temp;
    bool startWorks = true;
    std::vector<Start> starts;

    QString programPath() const override { return program; }
    QString tempFolder() const override { return temp; }
    QString systemFolder() const override { return QStringLiteral("C:/Windows/System32"); }
    // Records the call even when it reports failure, so a test can count attempts as well as
    // successes. Nothing is launched.
    bool startDetached(const QString& path, const QStringList& arguments, const QString& folder) override {
        starts.push_back({path, arguments, folder});
        return startWorks;
    }
};

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The members are public because the tamper functions reach them through a WindowsUpdateTest
// reference, which protected access from a derived test class would not allow.
class WindowsUpdateTest : public ::testing::Test {
public:
    WindowsUpdateTest() {
        QDir().mkpath(install());
        QDir().mkpath(root.filePath(QStringLiteral("temp")));
        writeAll(install() + QStringLiteral("/verallo.exe"), "MZ old build");
        system.program = install() + QStringLiteral("/verallo.exe");
        system.temp = root.filePath(QStringLiteral("temp"));
        // The handler shares the `published` pointer and reads it at each request, so a test can
        // change the feed after construction. A null feed is answered with 404.
        net.backend.registerRoute(QStringLiteral("GET"), QStringLiteral("/releases/windows.json"),
                                  [feed = published](const RequestContext&) -> std::pair<int, Json> {
                                      if (feed->is_null())
                                          return {404, Json{{"message", "Not found"}}};
                                      return {200, *feed};
                                  });
    }

    QString install() const { return root.filePath(QStringLiteral("Verallo")); }
    QString stage() const { return install() + QStringLiteral(".new"); }
    // The marker is a file next to the stage folder, not inside it. Its first line is the staged
    // build and its second the number of swaps tried, as in "20261209\n1\n".
    QString marker() const { return install() + QStringLiteral(".new.ok"); }

    WindowsUpdateConfig config() const {
        WindowsUpdateConfig made;
        made.baseUrl = net.backend.url();
        made.publicKey = key.publicText();
        made.runningBuild = kRunning;
        // The hook holds its own reference to the flag, so the flag stays valid for as long as the
        // worker has the hook.
        made.onWorker = [seen = workerIsUiThread] { *seen = QThread::currentThread() == qApp->thread(); };
        return made;
    }

    // Publishes `build` with its signed entry, its package served at "/releases/<name>".
    QByteArray publish(int build, std::vector<ZipEntry> entries = installInTopFolder()) {
        const QByteArray bytes = zipBytes(root.filePath(QStringLiteral("made.zip")), entries);
        const QString name = QStringLiteral("verallo-windows-%1.zip").arg(build);
        // The signature covers the build and this digest, so it vouches for the package bytes
        // without signing them directly.
        const QString sha = sha256Of(bytes);
        *published = Json{{"build", build},
                          {"sha256", sstr(sha)},
                          {"sig", sstr(key.sign(windowsUpdateMessage(build, sha)))},
                          {"url", sstr(name)}};
        // Packages are served as raw answers in the backend's fault list. Clearing it drops the
        // package of an earlier publish and also faults a test has set, so a test must add its own
        // faults after publishing.
        net.backend.clearFaults();
        net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/releases/") + name,
                             Fault::raw(200, bytes, "application/zip"));
        return bytes;
    }
    int packageRequests(int build) const {
        return net.backend.count(QStringLiteral("GET"),
                                 QStringLiteral("/releases/verallo-windows-%1.zip").arg(build));
    }
    QStringList scripts() const {
        return QDir(system.temp).entryList({QStringLiteral("vr_update*")}, QDir::Files);
    }
    // Everything in the folder around the install folder.
    QStringList around() const {
        // Hidden names are included so that a leftover partial download would show. The list comes
        // sorted by name, which is the order the expectations use.
        QStringList found =
            QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The archive made for publishing and the temp folder belong to the test setup and say
        // nothing about what the updater left.
        found.removeAll(QStringLiteral("made.zip"));
        found.removeAll(QStringLiteral("temp"));
        return found;
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    QTemporaryDir root;
    TestClient net{&clock};
    std::shared_ptr<Json> published = std::make_shared<Json>();
    SigningKey key;
    FakeWindowsSystem system;
    // Where the last package work ran.
    std::shared_ptr<std::atomic<bool>> workerIsUiThread = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(WindowsUpdateTest, ANewerSignedBuildIsStagedAndSwappedInAtTheNextStart) {
    const QByteArray package = publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());

    EXPECT_EQ(readAll(marker()), "20261209\n0\n");
    EXPECT_EQ(readAll(stage() + QStringLiteral("/package.zip")), package) << "the verified package is kept";
    EXPECT_FALSE(QFileInfo::exists(stage() + QStringLiteral("/payload"))) << "unpacked only when it is used";
    // The flag starts out true and is set back to true before the second half, so these checks
    // also fail if the hook is not called at all.
    EXPECT_FALSE(*workerIsUiThread) << "the package is read off the UI thread";
    EXPECT_EQ(around(), (QStringList{"Verallo", "Verallo.new", "Verallo.new.ok"}));

    *workerIsUiThread = true;
    EXPECT_TRUE(await(updater.applyStagedWindowsUpdate()));
    EXPECT_FALSE(*workerIsUiThread) << "the package is unpacked off the UI thread";
    EXPECT_EQ(readAll(stage() + QStringLiteral("/payload/Verallo/verallo.exe")), "MZ new build");
    EXPECT_EQ(readAll(marker()), "20261209\n1\n") << "the swap is counted before it starts";

    ASSERT_EQ(scripts().size(), 1);
    const QString script = QDir(system.temp).filePath(scripts()[0]);
    EXPECT_TRUE(scripts()[0].startsWith(QStringLiteral("vr_update-")) && scripts()[0].endsWith(".cmd"));
    const QByteArray text = readAll(script);
    // The path is compared in its backslash form, since the script writes native separators.
    EXPECT_TRUE(text.contains(QString(stage() + QStringLiteral("/payload/Verallo"))
                                  .replace(QLatin1Char('/'), QLatin1Char('\\'))
                                  .toUtf8()))
        << text.constData();
    EXPECT_TRUE(text.contains("\"C:\\Windows\\System32\\PING.EXE\" -n 2 127.0.0.1"));

    ASSERT_EQ(system.starts.size(), 1u);
    EXPECT_EQ(system.starts[0].program, QStringLiteral("C:/Windows/System32/cmd.exe"));
    // With /s, cmd strips the first and the last quote of the command and keeps the rest. The
    // outer pair is there to be stripped, and the inner pair keeps a path with blanks in one
    // piece. /d skips AutoRun commands.
    EXPECT_EQ(system.starts[0].arguments,
              (QStringList{"/d", "/s", "/c", "\"\"" + QDir::toNativeSeparators(script) + "\"\""}));
    // The script must not start inside the install folder: Windows does not rename a folder that
    // is the working folder of a process.
    EXPECT_EQ(system.starts[0].folder, system.temp);
}

TEST_F(WindowsUpdateTest, AFeedThatOffersNothingUsableStagesNothingAndKeepsAnEarlierStage) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    ASSERT_EQ(readAll(marker()), "20261209\n0\n");
    const QByteArray staged = readAll(stage() + QStringLiteral("/package.zip"));

    const QString sha = sha256Of("another package");
    // The feed fields and the signed message are passed separately, so a row can make them
    // disagree. The build is a Json value so that one row can give it as text.
    const auto signedFeed = [&](Json build, const QString& digest, const QByteArray& message) {
        return Json{{"build", std::move(build)},
                    {"sha256", sstr(digest)},
                    {"sig", sstr(key.sign(message))},
                    {"url", "verallo-windows-20261210.zip"}};
    };
    // The first row is signed correctly, so the number alone stops it: 20261208 is not above the
    // running 20261208. In the rows with another prefix, build or digest, the fields are well
    // formed and the signature belongs to a different message.
    const struct {
        const char* name;
        Json feed;
    } rows[] = {
        {"the running build", signedFeed(20261208, sha, windowsUpdateMessage(20261208, sha))},
        {"a digest in upper case",
         signedFeed(20261210, sha.toUpper(), windowsUpdateMessage(20261210, sha.toUpper()))},
        {"a signature with another prefix",
         signedFeed(20261210, sha, "verallo-linux|20261210|" + sha.toUtf8())},
        {"a signature of another build", signedFeed(20261210, sha, windowsUpdateMessage(20261211, sha))},
        {"a signature of another digest",
         signedFeed(20261210, sha, windowsUpdateMessage(20261210, sha256Of("x")))},
        {"no signature", Json{{"build", 20261210}, {"sha256", sstr(sha)}, {"url", "x.zip"}}},
        {"a build given as text", signedFeed("20261210", sha, windowsUpdateMessage(20261210, sha))},
        {"not an object", Json::array({1, 2})},
        {"nothing published (404)", Json()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        *published = row.feed;
        // The rows run against the same stage, so damage done by one is reported under its own
        // name, not at the end.
        await(updater.stageWindowsUpdate());
        EXPECT_EQ(readAll(marker()), "20261209\n0\n");
        EXPECT_EQ(readAll(stage() + QStringLiteral("/package.zip")), staged);
    }
    // Only the upper-case digest is signed as published: its package is fetched, and refused by its checksum.
    EXPECT_EQ(packageRequests(20261210), 1);
}

TEST_F(WindowsUpdateTest, AnOfflineFeedKeepsAVerifiedStage) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    ASSERT_TRUE(QFileInfo::exists(marker()));

    net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/releases/windows.json"), Fault::dropped());
    await(updater.stageWindowsUpdate());
    // Clearing replaces the dropped connection with the next fault. It also takes the package off
    // the server, so the apply at the end can work from the stage only.
    net.backend.clearFaults();
    // The status is 200 but the body is not JSON, as when a network's sign-in page answers in
    // place of the server.
    net.backend.addFault(QStringLiteral("GET"), QStringLiteral("/releases/windows.json"),
                         Fault::raw(200, "<html>portal</html>"));
    await(updater.stageWindowsUpdate());

    EXPECT_EQ(readAll(marker()), "20261209\n0\n");
    EXPECT_TRUE(await(updater.applyStagedWindowsUpdate()));
}

TEST_F(WindowsUpdateTest, TheBuildAlreadyStagedIsNotDownloadedAgain) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    // The second run finds the offered build already in the marker and stops before the download.
    await(updater.stageWindowsUpdate());
    EXPECT_EQ(packageRequests(20261209), 1);
}

TEST_F(WindowsUpdateTest, APackageThatFailsBeforeItIsVerifiedLeavesTheEarlierStageAndNoPartialFile) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());

    const auto tryBuild = [&](auto spoil) {
        publish(20261210);
        // The spoiling comes after publish(), which would otherwise put the good package back. The
        // feed stays signed and valid, so the failure comes from the download.
        spoil();
        await(updater.stageWindowsUpdate());
        EXPECT_EQ(readAll(marker()), "20261209\n0\n");
        EXPECT_EQ(around(), (QStringList{"Verallo", "Verallo.new", "Verallo.new.ok"}));
    };
    {
        SCOPED_TRACE("another package than the one signed");
        tryBuild([&] {
            // The good answer has to go first, so that the forged bytes are what the updater
            // receives for this address.
            net.backend.clearFaults();
            net.backend.addFault(QStringLiteral("GET"),
                                 QStringLiteral("/releases/verallo-windows-20261210.zip"),
                                 Fault::raw(200, "PK forged", "application/zip"));
        });
    }
    {
        SCOPED_TRACE("the package is missing");
        // The feed is a route, not a fault, so it still offers 20261210 while its package can no
        // longer be fetched.
        tryBuild([&] { net.backend.clearFaults(); });
    }
}

TEST_F(WindowsUpdateTest, ADownloadLargerThanTheCapIsStoppedAndDropped) {
    std::vector<ZipEntry> entries = installInTopFolder();
    // Noise does not deflate: the archive is as large as what it holds.
    QByteArray noise(200 * 1024, '\0');
    // The generator fills 32-bit words, so 204,800 bytes are 51,200 words. The fixed seed gives
    // the same archive in each run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    entries.push_back({"Verallo/data/noise.bin", noise});
    publish(20261209, entries);
    WindowsUpdateConfig capped = config();
    // The cap is 16,384 bytes against an archive of more than 200,000, so the limit is passed well
    // before the download ends.
    capped.maxPackageBytes = 16 * 1024;
    WindowsUpdater updater(system, capped);
    await(updater.stageWindowsUpdate());
    EXPECT_EQ(around(), QStringList{"Verallo"});
}

TEST_F(WindowsUpdateTest, APackageWithoutAProgramFolderOrWithAnUnsafeEntryRemovesTheStage) {
    const std::vector<ZipEntry> rows[] = {
        {{"Verallo/app.so"}, {"Otra/verallo.exe"}},
        {{"Verallo/verallo.exe"}, {"Verallo/../../escaped.txt"}},
    };
    for (const auto& entries : rows) {
        // The row before has removed the stage, so each row needs a good one to start from.
        publish(20261209);
        WindowsUpdater updater(system, config());
        await(updater.stageWindowsUpdate());
        ASSERT_TRUE(QFileInfo::exists(marker()));

        // This package is signed with the right key and matches its digest, so it passes
        // verification and fails on its content. Unlike a failed download, that costs the earlier
        // stage too.
        publish(20261210, entries);
        await(updater.stageWindowsUpdate());
        EXPECT_EQ(around(), QStringList{"Verallo"}) << "an earlier stage goes with it";
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("escaped.txt"))));
    }
}

TEST_F(WindowsUpdateTest, StagingRunsOnceAtATime) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    // Both calls are under way before either is awaited to its end, so the second one meets a run
    // in progress.
    auto first = SharedFuture<void>::start(updater.stageWindowsUpdate());
    auto second = SharedFuture<void>::start(updater.stageWindowsUpdate());
    // The second call does not join the first or wait for it; a caller cannot take its return as a
    // sign that a stage is ready.
    await(second.task());
    EXPECT_FALSE(first.isReady()) << "the second call returned while the first one works";
    await(first.task());
    EXPECT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/windows.json")), 1);
    EXPECT_EQ(packageRequests(20261209), 1);
    await(updater.stageWindowsUpdate());
    EXPECT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/windows.json")), 2)
        << "the flag is reset once a run ends";
}

TEST(WindowsUpdateKey, AnEmptyMalformedOrPlaceholderKeyIsRefused) {
    SigningKey key;
    const QString good = key.publicText();
    ASSERT_TRUE(decodeUpdateKey(good).has_value());
    // A key of 32 bytes is 44 characters in base64 with one `=` at the end. Cutting that sign,
    // adding a line break or putting a blank in front must each fail, so the text is neither
    // repaired nor trimmed. The 31-byte row is well-formed base64 but one byte short.
    const QString rows[] = {
        QString(),
        QStringLiteral("REPLACE_WITH_THE_PUBLIC_KEY"),
        base64(QByteArray(32, '\0')),
        base64(QByteArray(32, 'A')),
        base64(QByteArray(31, 'k')),
        good.left(43),
        good + QStringLiteral("\n"),
        QStringLiteral(" ") + good,
        QString(good).replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_')),
    };
    for (const QString& text : rows) {
        // The key pair is new in each run, so whether the last row differs from the good key
        // changes from run to run.
        if (text == good)
            continue; // a key without "+" or "/" reads the same in both alphabets
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(decodeUpdateKey(text), std::nullopt);
    }
}

TEST(WindowsUpdateSignature, OnlyAStrictSignatureOfTheExactMessageVerifies) {
    SigningKey key;
    const QString sha = sha256Of("package");
    const QString sig = key.sign(windowsUpdateMessage(20261209, sha));
    // The signature is over these exact bytes. Changing the prefix, the separator or the order
    // would make signatures already issued fail to verify.
    EXPECT_EQ(windowsUpdateMessage(20261209, sha), "verallo-windows|20261209|" + sha.toUtf8());
    EXPECT_TRUE(verifyWindowsUpdate(20261209, sha, sig, key.publicText()));
    EXPECT_FALSE(verifyWindowsUpdate(20261209, sha, sig + QStringLiteral("\n"), key.publicText()));
    // A signature of 64 bytes is 88 characters ending in `==`. Without these two the data is
    // complete, and the strict decoder still refuses it.
    EXPECT_FALSE(verifyWindowsUpdate(20261209, sha, sig.left(sig.size() - 2), key.publicText()))
        << "padding left out";
    // The temporary object makes a fresh key pair, so the key is well formed but did not sign this
    // message.
    EXPECT_FALSE(verifyWindowsUpdate(20261209, sha, sig, SigningKey().publicText())) << "another key";
    EXPECT_FALSE(verifyWindowsUpdate(20261209, sha, sig, QString())) << "no key";
}

TEST_F(WindowsUpdateTest, AnUnusableKeyNeverAsksForTheFeed) {
    // A newer signed build is on offer, so a request would be expected if the key were usable.
    publish(20261209);
    WindowsUpdateConfig keyless = config();
    keyless.publicKey = base64(QByteArray(32, '\0'));
    WindowsUpdater updater(system, keyless);
    await(updater.stageWindowsUpdate());
    // The key is judged before the first request, so neither network nor disk is touched.
    EXPECT_EQ(net.backend.count(QStringLiteral("GET"), QStringLiteral("/releases/windows.json")), 0);
    EXPECT_EQ(around(), QStringList{"Verallo"});
}

TEST_F(WindowsUpdateTest, AnInstallFolderTheScriptCannotNameIsNotUpdated) {
    const QString odd = root.filePath(QStringLiteral("Ve\"rallo"));
    QDir().mkpath(odd);
    // The updater takes the install folder from the path of the running program, so this line is
    // enough to move it to a folder whose quote the script cannot carry.
    system.program = odd + QStringLiteral("/verallo.exe");
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    EXPECT_EQ(packageRequests(20261209), 0) << "no download that could never be used";
}

// The stage lies beside the install folder, where anything may have changed it since it was verified.
TEST_F(WindowsUpdateTest, WhatIsStartedIsVerifiedAgainAtTheStart) {
    const struct {
        const char* name;
        std::function<void(WindowsUpdateTest&)> tamper;
    } rows[] = {
        {"the package replaced",
         [](WindowsUpdateTest& t) {
             // The replaced archive is a valid package with a program in it, but it no longer has
             // the digest that was signed.
             writeZip(t.stage() + QStringLiteral("/package.zip"), installInTopFolder("MZ planted"));
         }},
        {"the entry given another digest",
         [](WindowsUpdateTest& t) {
             const QByteArray planted =
                 zipBytes(t.root.filePath(QStringLiteral("planted.zip")), installInTopFolder("MZ planted"));
             writeAll(t.stage() + QStringLiteral("/package.zip"), planted);
             Json release = Json::parse(readAll(t.stage() + QStringLiteral("/release.json")).toStdString());
             // Package and entry now agree, so a comparison of digests alone would pass. The
             // signature still covers the old digest, and a new one needs the secret key.
             release["sha256"] = sstr(sha256Of(planted));
             writeAll(t.stage() + QStringLiteral("/release.json"), QByteArray::fromStdString(release.dump()));
             // Removes the helper archive, which would otherwise appear in the listing of the root
             // at the end of the row.
             QFile::remove(t.root.filePath(QStringLiteral("planted.zip")));
         }},
        {"the marker naming another build",
         [](WindowsUpdateTest& t) { writeAll(t.marker(), "20261299\n0\n"); }},
        {"the entry missing",
         [](WindowsUpdateTest& t) { QFile::remove(t.stage() + QStringLiteral("/release.json")); }},
        {"an unpacked payload planted",
         [](WindowsUpdateTest& t) {
             // With the package gone, the payload folder is all there is to start from. Files that
             // are already unpacked must not be used in place of the package.
             QFile::remove(t.stage() + QStringLiteral("/package.zip"));
             QDir().mkpath(t.stage() + QStringLiteral("/payload/Verallo"));
             writeAll(t.stage() + QStringLiteral("/payload/Verallo/verallo.exe"), "MZ planted");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A refused stage is deleted, so each row publishes and stages again before it is tampered
        // with.
        publish(20261209);
        WindowsUpdater updater(system, config());
        await(updater.stageWindowsUpdate());
        ASSERT_TRUE(QFileInfo::exists(marker()));
        row.tamper(*this);
        // The result is false and the stage is gone as well, so the next start does not meet the
        // same bad files.
        EXPECT_FALSE(await(updater.applyStagedWindowsUpdate()));
        EXPECT_TRUE(system.starts.empty());
        EXPECT_TRUE(scripts().isEmpty());
        EXPECT_EQ(around(), QStringList{"Verallo"});
    }
}

TEST_F(WindowsUpdateTest, AMarkerNotNewerThanTheRunningBuildClearsTheStageAndTheOldFolder) {
    WindowsUpdater updater(system, config());
    // The first content names the running build, which means that the swap has happened. Text that
    // is no number and an empty file are handled the same way, so a damaged marker does not keep a
    // stage alive.
    for (const QByteArray& content :
         {QByteArray("20261208\n1\n"), QByteArray("no es un número"), QByteArray()}) {
        SCOPED_TRACE(content.constData());
        QDir().mkpath(stage() + QStringLiteral("/payload/Verallo"));
        writeAll(stage() + QStringLiteral("/payload/Verallo/verallo.exe"), "MZ");
        writeAll(marker(), content);
        // This is the folder the swap script leaves behind when it renames the old install.
        QDir().mkpath(install() + QStringLiteral(".old"));
        EXPECT_FALSE(await(updater.applyStagedWindowsUpdate()));
        EXPECT_EQ(around(), QStringList{"Verallo"}) << "the new build has started: the way back goes";
    }
    // The last row has removed stage and marker, so the old folder lies there alone.
    QDir().mkpath(install() + QStringLiteral(".old"));
    EXPECT_FALSE(await(updater.applyStagedWindowsUpdate()));
    EXPECT_EQ(around(), (QStringList{"Verallo", "Verallo.old"})) << "without a marker nothing is touched";
}

TEST_F(WindowsUpdateTest, ASwapThatNeverCompletesIsGivenUpAfterAFewStarts) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    // The script relaunches the old build each time the folder stayed locked; each start tries again.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The count is written before the script starts, so the marker reads 1, 2 and 3 after
        // these calls. The fourth call finds 3 and gives up, which ends a loop of relaunches that
        // would otherwise go on.
        EXPECT_TRUE(await(updater.applyStagedWindowsUpdate()));
        EXPECT_EQ(readAll(marker()),
                  QByteArray::number(20261209) + "\n" + QByteArray::number(attempt) + "\n");
    }
    EXPECT_FALSE(await(updater.applyStagedWindowsUpdate())) << "the old build starts normally";
    EXPECT_EQ(system.starts.size(), 3u);
    EXPECT_EQ(around(), QStringList{"Verallo"});
    // The scripts would delete themselves when run. Here none runs, so the files of the three
    // attempts are still in the temp folder and can be counted.
    QStringList names = scripts();
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3) << "every script has a name of its own";
}

TEST_F(WindowsUpdateTest, AScriptThatCannotStartLeavesTheStageForTheNextStart) {
    publish(20261209);
    WindowsUpdater updater(system, config());
    await(updater.stageWindowsUpdate());
    system.startWorks = false;
    // A script that will not start says nothing against the package, so the stage is kept, unlike
    // after a failed verification.
    EXPECT_FALSE(await(updater.applyStagedWindowsUpdate()));
    EXPECT_TRUE(scripts().isEmpty()) << "the script that did not start is removed";
    EXPECT_TRUE(QFileInfo::exists(marker()));
    system.startWorks = true;
    // Nothing is staged in between: this attempt works from the files the failed one left.
    EXPECT_TRUE(await(updater.applyStagedWindowsUpdate()));
}

} // namespace
