/*
 * Stages signed releases beside the install folder and swaps them in at a later start. Staging
 * fetches the feed, verifies its signature, downloads and hashes the package, checks it and writes
 * the marker last. Applying begins from that marker, verifies the stored record and package again,
 * unpacks, builds a script and starts it detached. The two halves share only files on disk, so the
 * marker must never exist before the stage is complete. Errors in either half are logged and end
 * there; they do not reach the caller.
 */
#include "features/updates/data/windows_update.h"

#include "core/async/timeout.h"
#include "core/async/worker_task.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "features/updates/data/package_download.h"
#include "features/updates/data/release_feed.h"
#include "features/updates/data/windows_swap_script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sodium.h>

#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace verallo {

namespace {

constexpr Millis kFeedLimit{20000};
constexpr Millis kPackageLimit{600000};

const QString kPackageFile = QStringLiteral("package.zip");
const QString kReleaseFile = QStringLiteral("release.json");
const QString kPayloadFolder = QStringLiteral("payload");

// Strict: the whole text is padded standard Base64, nothing ignored.
std::optional<QByteArray> strictBase64(const QString& text) {
    // Characters outside Latin-1 are replaced in this conversion, so comparing the round trip with
    // the input catches them.
    const QByteArray ascii = text.toLatin1();
    if (ascii.isEmpty() || QString::fromLatin1(ascii) != text)
        return std::nullopt;
    // Decoded data is shorter than its Base64 text, so a buffer of the input's size is enough; it
    // is cut to the real length at the end.
    QByteArray out(ascii.size(), '\0');
    size_t length = 0;
    const char* end = nullptr;
    // No characters are given to ignore, so a line break or space is refused. With an end pointer
    // the decoder may stop early and still succeed, which is why the end is compared as well. A
    // 32-byte key is thus exactly 44 characters, including one "=".
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), ascii.constData(),
                          size_t(ascii.size()), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != ascii.constData() + ascii.size())
        return std::nullopt;
    out.resize(qsizetype(length));
    return out;
}

QString hexText(const unsigned char* bytes, size_t size) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)).toHex());
}

// The lower-case SHA-256 of a file, read piece by piece.
QString fileDigest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError(QStringLiteral("the staged package cannot be read"));
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray piece;
    // An empty read means either the end or an error, so the error state is checked after the
    // loop; without that a half-read file would give a digest.
    while (!(piece = file.read(1 << 20)).isEmpty())
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(piece.constData()),
                                  size_t(piece.size()));
    if (file.error() != QFileDevice::NoError)
        throw PackageError(QStringLiteral("the staged package cannot be read"));
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return hexText(digest, sizeof digest);
}

struct Marker {
    qint64 build = 0;
    int attempts = 0;
};

Marker readMarker(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PackageError(QStringLiteral("the marker cannot be read"));
    // A missing or unreadable line counts as 0: "57" alone gives build 57 with 0 attempts. Text
    // that is no number gives build 0, which apply() treats as already installed when the running
    // build is 0 or more.
    const QStringList lines = QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char('\n'));
    Marker marker;
    marker.build = lines.value(0).trimmed().toLongLong();
    marker.attempts = lines.value(1).trimmed().toInt();
    return marker;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // the former content whole rather than a half-written marker or record.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PackageError(QStringLiteral("%1 cannot be written").arg(QFileInfo(path).fileName()));
}

void writeMarker(const QString& path, const Marker& marker) {
    writeFile(path, QByteArray::number(marker.build) + '\n' + QByteArray::number(marker.attempts) + '\n');
}

QString textOf(const Json& object, const char* key) {
    // On a value that is not an object, such as a discarded parse result, find gives end(), so
    // broken JSON ends in the same exception as a missing field.
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw FormatException(
            QStringLiteral("the Windows release has no text \"%1\"").arg(QLatin1String(key)));
    return qstr(found->get<std::string>());
}

qint64 buildOf(const Json& object) {
    const auto found = object.find("build");
    if (found == object.end() || !found->is_number())
        throw FormatException(QStringLiteral("the Windows release has no build number"));
    const double value = found->get<double>();
    // Up to this bound a double holds each whole number exactly, and the conversion to qint64
    // cannot overflow. A fractional build is cut towards zero: 57.9 becomes 57.
    if (!std::isfinite(value) || std::abs(value) > 9.0e15)
        throw FormatException(QStringLiteral("the Windows release's build is out of range"));
    return found->is_number_integer() ? found->get<qint64>() : qint64(std::trunc(value));
}

// The folder beside the install folder can take new files: otherwise a package would be downloaded only to
// be dropped, every run.
bool canWriteBeside(const QString& installDir) {
    // The probe goes in the parent: for "C:/Apps/Verallo" it is created in "C:/Apps".
    // QTemporaryFile deletes it again when it goes out of scope.
    QTemporaryFile probe(QFileInfo(installDir).absolutePath() + QStringLiteral("/.verallo-probe-XXXXXX"));
    return probe.open();
}

} // namespace

std::optional<QByteArray> decodeUpdateKey(const QString& base64) {
    std::optional<QByteArray> key = strictBase64(base64);
    if (!key || key->size() != qsizetype(crypto_sign_PUBLICKEYBYTES))
        return std::nullopt;
    // The length check above guarantees that there is a first byte to count.
    if (key->count(key->at(0)) == key->size())
        return std::nullopt;
    return key;
}

QByteArray windowsUpdateMessage(qint64 build, const QString& sha256) {
    return QByteArrayLiteral("verallo-windows|") + QByteArray::number(build) + '|' + sha256.toUtf8();
}

bool verifyWindowsUpdate(qint64 build, const QString& sha256, const QString& sig, const QString& publicKey) {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        return false;
    const std::optional<QByteArray> key = decodeUpdateKey(publicKey);
    const std::optional<QByteArray> signature = strictBase64(sig);
    if (!key || !signature || signature->size() != qsizetype(crypto_sign_BYTES))
        return false;
    // The digest enters the message as the text received, so even a change of letter case makes
    // the signature fail.
    const QByteArray message = windowsUpdateMessage(build, sha256);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       size_t(message.size()),
                                       reinterpret_cast<const unsigned char*>(key->constData())) == 0;
}

WindowsUpdater::WindowsUpdater(WindowsSystem& system, WindowsUpdateConfig config)
    : m_system(system), m_config(std::move(config)) {}

QString WindowsUpdater::installDir() const {
    return QFileInfo(m_system.programPath()).absolutePath();
}

QString WindowsUpdater::stage() const {
    return installDir() + QStringLiteral(".new");
}

QString WindowsUpdater::marker() const {
    return installDir() + QStringLiteral(".new.ok");
}

QString WindowsUpdater::oldInstall() const {
    return installDir() + QStringLiteral(".old");
}

void WindowsUpdater::cleanStage() const {
    if (QFileInfo::exists(stage()) && !QDir(stage()).removeRecursively())
        qCWarning(lcApp, "the update stage could not be removed");
    if (QFileInfo::exists(marker()) && !QFile::remove(marker()))
        qCWarning(lcApp, "the update marker could not be removed");
}

// Turns every exception from apply() into a logged false, so a failed update does not stop the
// program's start.
QCoro::Task<bool> WindowsUpdater::applyStagedWindowsUpdate() {
    try {
        co_return co_await apply();
    } catch (...) {
        qCWarning(lcApp).noquote() << "the staged update was not applied:"
                                   << errorLogText(std::current_exception());
    }
    co_return false;
}

// Returns true only once the swap script has been started; every other path gives false. A stage
// found to be unusable is removed, while a failure to create or start the script keeps it for the
// next start.
QCoro::Task<bool> WindowsUpdater::apply() {
    if (!QFileInfo::exists(marker()))
        co_return false;
    Marker staged = readMarker(marker());
    if (staged.build <= m_config.runningBuild) {
        // This build is the one that was staged (or a later one): it has started, so the way back is no
        // longer needed.
        cleanStage();
        if (QFileInfo::exists(oldInstall()) && !QDir(oldInstall()).removeRecursively())
            qCWarning(lcApp, "the previous install folder could not be removed");
        co_return false;
    }
    // With a limit of 3, starts that find 0, 1 or 2 attempts go on and store 1, 2 or 3; the next
    // start finds 3 and removes the stage.
    if (staged.attempts >= m_config.maxSwapAttempts) {
        qCWarning(lcApp, "the staged update could not be swapped in %d times: given up", staged.attempts);
        cleanStage();
        co_return false;
    }

    // The stage lies in a folder other programs may write to: what runs is checked again here.
    const QDir stageDir(stage());
    QFile releaseFile(stageDir.filePath(kReleaseFile));
    if (!releaseFile.open(QIODevice::ReadOnly)) {
        cleanStage();
        co_return false;
    }
    const Json release = Json::parse(releaseFile.readAll().toStdString(), nullptr, false);
    releaseFile.close();
    qint64 build = 0;
    QString sha256;
    QString sig;
    try {
        build = buildOf(release);
        sha256 = textOf(release, "sha256");
        sig = textOf(release, "sig");
    } catch (const FormatException&) {
        // A malformed record leaves the fields empty: the check below then fails, logs and removes the stage.
    }
    // The marker carries no signature, so its build must equal the one in the signed record before
    // anything is unpacked.
    if (build != staged.build || !verifyWindowsUpdate(build, sha256, sig, m_config.publicKey)) {
        qCWarning(lcApp, "the staged update is not the signed one: removed");
        cleanStage();
        co_return false;
    }

    const QString zip = stageDir.filePath(kPackageFile);
    const QString unpacked = stageDir.filePath(kPayloadFolder);
    const PackageLimits limits = m_config.limits;
    std::optional<QString> payload;
    try {
        // Hashing and unpacking can take long, so they run off the calling thread. The lambda
        // captures copies and does not touch the updater.
        payload = co_await onWorkerThread<std::optional<QString>>(
            [zip, unpacked, sha256, limits, observe = m_config.onWorker]() -> std::optional<QString> {
                if (observe)
                    observe();
                // fileDigest gives lower-case hex and the comparison is exact, so a digest
                // published in upper case would not match.
                if (fileDigest(zip) != sha256)
                    throw PackageError(QStringLiteral("the staged package is not the one that was verified"));
                // A start whose swap did not complete leaves its unpacked folder behind; it is
                // removed so that old files do not mix with the new payload.
                if (QFileInfo::exists(unpacked) && !QDir(unpacked).removeRecursively())
                    throw PackageError(QStringLiteral("an earlier unpacking cannot be removed"));
                unpackPackage(zip, unpacked, limits);
                return findPayload(unpacked);
            });
    } catch (...) {
        qCWarning(lcApp).noquote() << "the staged update cannot be unpacked:"
                                   << errorLogText(std::current_exception());
    }
    // Both a failed unpacking and an install path for which no script can be built end in an empty
    // script, and so in the removal of the stage.
    const std::optional<QByteArray> script =
        payload ? windowsSwapScript({installDir(), *payload, m_system.systemFolder()}) : std::nullopt;
    if (!script) {
        cleanStage();
        co_return false;
    }

    // Counted before the swap starts: a swap that never completes gives up after a few starts.
    ++staged.attempts;
    // If this write fails the exception leaves before any script exists, so no swap runs
    // uncounted.
    writeMarker(marker(), staged);

    const QString temp = m_system.tempFolder();
    // The name carries 64 random bits as 16 hex digits, padded with zeros.
    const QString scriptPath =
        QDir(temp).filePath(QStringLiteral("vr_update-%1.cmd")
                                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    QFile scriptFile(scriptPath);
    // A new file of our own: never one planted under a name we would use.
    if (!scriptFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcApp).noquote() << "the swap script cannot be created:" << scriptFile.errorString();
        co_return false;
    }
    // Flushing brings out buffered write errors here, before cmd could be given a cut-off script.
    if (scriptFile.write(*script) != script->size() || !scriptFile.flush()) {
        qCWarning(lcApp).noquote() << "the swap script cannot be written:" << scriptFile.errorString();
        scriptFile.remove();
        co_return false;
    }
    scriptFile.close();
    // For C:\Temp\a.cmd the last argument is ""C:\Temp\a.cmd""; cmd removes the outer pair and
    // runs "C:\Temp\a.cmd", so a path with spaces stays one word.
    const QString nativeScript = QDir::toNativeSeparators(scriptPath);
    // "/s" has cmd take off only the outer quotes, whatever the path holds.
    if (!m_system.startDetached(QDir(m_system.systemFolder()).filePath(QStringLiteral("cmd.exe")),
                                {QStringLiteral("/d"), QStringLiteral("/s"), QStringLiteral("/c"),
                                 QStringLiteral("\"\"") + nativeScript + QStringLiteral("\"\"")},
                                temp)) {
        qCWarning(lcApp, "the swap script could not be started");
        QFile::remove(scriptPath);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WindowsUpdater::stageWindowsUpdate() {
    if (m_staging || m_config.baseUrl.isEmpty())
        co_return;
    if (!decodeUpdateKey(m_config.publicKey)) {
        qCWarning(lcApp, "this build has no usable update key: Windows updates are off");
        co_return;
    }
    m_staging = true;
    // Clears the flag on every way out, exceptions included. It holds a reference to a member, so
    // the updater must outlive this coroutine.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_staging};

    // Until the new package is verified nothing is removed: an earlier stage stays, also when offline.
    try {
        const ReleaseFile answer = co_await fetchReleaseFile(
            m_config.baseUrl + QStringLiteral("/releases/windows.json"), kFeedLimit);
        if (answer.status != 200)
            co_return;
        const Json feed = Json::parse(answer.body.toStdString(), nullptr, false);
        if (!feed.is_object())
            throw FormatException(QStringLiteral("the Windows release feed is not an object"));
        const qint64 build = buildOf(feed);
        const QString sha256 = textOf(feed, "sha256");
        // The upper bound keeps the later conversion to int exact. An older or equal build leaves
        // here without a warning, before its signature is looked at.
        if (build <= m_config.runningBuild || build > std::numeric_limits<int>::max())
            co_return;
        const QString sig = textOf(feed, "sig");
        if (!verifyWindowsUpdate(build, sha256, sig, m_config.publicKey)) {
            qCWarning(lcApp, "the Windows release feed's signature does not verify");
            co_return;
        }
        // This build is already staged; returning here avoids a second download and keeps its
        // attempt count.
        if (QFileInfo::exists(marker()) && readMarker(marker()).build == build)
            co_return;
        const QString url = textOf(feed, "url");
        // The payload path is foretold only to try whether a script can be built for these
        // folders. That script is dropped; the point is to find out before downloading.
        const QString payload = stage() + QLatin1Char('/') + kPayloadFolder + QStringLiteral("/verallo");
        if (!canWriteBeside(installDir()) ||
            !windowsSwapScript({installDir(), payload, m_system.systemFolder()})) {
            qCWarning(lcApp, "the install folder cannot be updated in place");
            co_return;
        }
        co_await stage(int(build), sha256, sig, url);
    } catch (...) {
        qCWarning(lcNetwork).noquote()
            << "no Windows update staged:" << errorLogText(std::current_exception());
    }
}

// Downloads to a ".part" file beside the stage and replaces an earlier stage only once the digest
// matches. The strings are taken by value so that they live across each suspension. Exceptions go
// on to stageWindowsUpdate(), which logs them.
QCoro::Task<> WindowsUpdater::stage(int build, QString sha256, QString sig, QString url) {
    const QString part = stage() + QStringLiteral(".part");
    QFile::remove(part);
    // The hash state is shared with the download callback, so it stays alive as long as either
    // side still holds it.
    auto hashing = std::make_shared<crypto_hash_sha256_state>();
    crypto_hash_sha256_init(hashing.get());
    AbortSwitch abort;
    const qint64 cap = m_config.maxPackageBytes;
    try {
        co_await timeout(downloadPackage(
                             m_config.baseUrl + QStringLiteral("/releases/") + url, part,
                             [abort, cap](qint64 received, qint64) mutable {
                                 // A package of exactly the cap is allowed; the first byte count
                                 // above it aborts the download while it runs.
                                 if (received > cap)
                                     abort.trip(std::make_exception_ptr(PackageError(
                                         QStringLiteral("the package is larger than %1 bytes").arg(cap))));
                             },
                             abort,
                             [hashing](const QByteArray& piece) {
                                 crypto_hash_sha256_update(
                                     hashing.get(), reinterpret_cast<const unsigned char*>(piece.constData()),
                                     size_t(piece.size()));
                             }),
                         kPackageLimit, appClock(), abort);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(hashing.get(), digest);
    if (hexText(digest, sizeof digest) != sha256) {
        qCWarning(lcNetwork, "the Windows package does not match its checksum");
        QFile::remove(part);
        co_return;
    }

    // From here a failure leaves nothing staged.
    cleanStage();
    try {
        const QDir stageDir(stage());
        // The folder must exist before the file can be renamed into it. Both lie beside the
        // install folder.
        if (!QDir().mkpath(stage()) || !QFile::rename(part, stageDir.filePath(kPackageFile)))
            throw PackageError(QStringLiteral("the stage cannot be written"));
        // Keeps the fields the signature covers and the signature itself, so that the next start
        // can verify the stage without the network.
        Json release{{"build", build}, {"sha256", sstr(sha256)}, {"sig", sstr(sig)}};
        writeFile(stageDir.filePath(kReleaseFile), QByteArray::fromStdString(release.dump()));
        const QString zip = stageDir.filePath(kPackageFile);
        const PackageLimits limits = m_config.limits;
        // The returned text is not used; only an exception from the check stops the staging.
        co_await onWorkerThread<QString>([zip, limits, observe = m_config.onWorker] {
            if (observe)
                observe();
            return checkPackage(zip, limits);
        });
        // Written last: apply() takes the marker as the sign that the package and its record are
        // in place.
        writeMarker(marker(), Marker{build, 0});
    } catch (...) {
        // The part file is still there only if the rename did not happen; otherwise cleanStage()
        // removes the package with the folder.
        QFile::remove(part);
        cleanStage();
        throw;
    }
}

} // namespace verallo
