/*
 * Keeps what the program remembers about updates between starts: database records for postponed,
 * pending and last run builds, and a small text file for the last build announced. At a start,
 * `finishPendingUpdate` compares the records with the running build, brings them up to date and
 * then clears old packages. A build text that is not a number counts as no record.
 */
#include "features/updates/data/update_records.h"

#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/time/clock.h"
#include "core/time/local_micros.h"
#include "features/updates/update_keys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace verallo {

namespace {

const QString kNoticeFile = QStringLiteral("update_notified.txt");

std::optional<int> buildIn(const QString& text) {
    bool ok = false;
    const int build = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(build) : std::nullopt;
}

} // namespace

QCoro::Task<bool> isSnoozed(AppDatabase& db, int build) {
    const QString stored = co_await kv::updateSnooze(QString::number(build)).read(db);
    const std::optional<qint64> at = parseIsoMicros(stored);
    if (!at)
        co_return false;
    // At 86,399,999,999 µs the offer is still held back; at 86,400,000,000 it returns.
    co_return appClock().nowMicros() - *at < kSnoozeMicros;
}

QCoro::Task<> snoozeUpdate(AppDatabase& db, int build) {
    co_await kv::updateSnooze(QString::number(build)).write(db, localIsoMicros(appClock().nowMicros()));
}

QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase& db, std::optional<QString> packageFolder,
                                                        int runningBuild) {
    std::optional<QString> installed;
    const QString text =
        Env::version() + QStringLiteral(" (") + QString::number(runningBuild) + QLatin1Char(')');
    try {
        const std::optional<int> pending = buildIn(co_await kv::updatePending.read(db));
        // With 120 pending, build 120 or 125 settles it, while build 110 leaves the record for a
        // later start. It is cleared before `installed` is set, so a failed write announces
        // nothing here.
        if (pending && *pending <= runningBuild) {
            co_await kv::updatePending.write(db, QString());
            installed = text;
        }
    } catch (...) {
        qCWarning(lcDatabase).noquote()
            << "pending update unreadable:" << errorLogText(std::current_exception());
    }
    // Has its own `try`, so a failure above does not skip this check.
    try {
        const std::optional<int> last = buildIn(co_await kv::lastBuildRun.read(db));
        if (last && *last < runningBuild)
            installed = text;
        // An empty `last` differs from every number, so a first start is recorded without being
        // announced. So is a return to an older build.
        if (last != runningBuild)
            co_await kv::lastBuildRun.write(db, QString::number(runningBuild));
    } catch (...) {
        qCWarning(lcDatabase).noquote() << "last build unreadable:" << errorLogText(std::current_exception());
    }
    if (packageFolder)
        cleanPackageCache(*packageFolder, runningBuild);
    co_return installed;
}

int cleanPackageCache(const QString& folder, int runningBuild) {
    static const QRegularExpression package(QStringLiteral(R"(^verallo-(\d+)\.apk$)"));
    const QDir dir(folder);
    // An empty path would make `QDir` stand for the working folder, whose files would then be
    // deleted.
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = package.match(entry.fileName());
        bool ok = false;
        // `ok` stays false for a foreign name and for a number too big for 64 bits; both files are
        // removed.
        const qint64 build = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        if (ok && build > runningBuild)
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
        else
            qCWarning(lcApp) << "old update package not removed";
    }
    return removed;
}

// A folder of its own, since `cleanPackageCache` also deletes files it does not recognise.
QString packageFolderIn(const QString& cacheDir) {
    return QDir(cacheDir).filePath(QStringLiteral("verallo-updates"));
}

int lastNotifiedBuild(const QString& supportFolder) {
    QFile file(QDir(supportFolder).filePath(kNoticeFile));
    if (supportFolder.isEmpty() || !file.open(QIODevice::ReadOnly))
        return 0;
    return buildIn(QString::fromUtf8(file.readAll())).value_or(0);
}

void markUpdateNotified(const QString& supportFolder, int build) {
    // The record only rises: with 120 stored, 110 and 120 write nothing.
    if (supportFolder.isEmpty() || build <= lastNotifiedBuild(supportFolder))
        return;
    QDir().mkpath(supportFolder);
    // The old record stays in place until `commit` succeeds.
    QSaveFile file(QDir(supportFolder).filePath(kNoticeFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(build)) < 0 || !file.commit())
        qCWarning(lcApp) << "update notice record not written";
}

} // namespace verallo
