#include "core/notifications/share_file.h"

#include "core/errors.h"
#include "core/logging/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace verallo {

namespace {

std::shared_ptr<ShareSheet>& installedSheet() {
    static std::shared_ptr<ShareSheet> sheet;
    return sheet;
}

bool isWindowsDeviceName(const QString& name) {
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name.section(u'.', 0, 0).trimmed()).hasMatch();
}

void writeReplacing(const QString& path, const QByteArray& bytes) {
    // Removing first and then creating exclusively never writes through a link someone left under this name
    // in a shared temporary folder; when the old entry cannot be removed, creating fails instead.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StateError(QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw StateError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(path, file.errorString()));
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0)
        throw StateError(QStringLiteral("No se pudo escribir el archivo %1").arg(path));
#endif
    file.close();
}

// Made on first use and removed with the program.
QString privateShareFolder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/verallo-share-XXXXXX"));
    if (!folder.isValid())
        throw StateError(QStringLiteral("No se pudo crear la carpeta temporal: ") + folder.errorString());
    return folder.path();
}

// `path` moved into the user's documents folder under its own name, or with " (2)", " (3)"... before the
// extension when that is taken: a file the user keeps there is never replaced. Gives where it went; where
// it cannot go, where it stayed.
QString keepLasting(const QString& path) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcApp) << "No documents folder to keep an unshared file in";
        return path;
    }
    const QFileInfo source(path);
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    const QDir dir(folder);
    for (int copy = 1; copy < 1000; ++copy) {
        const QString name =
            copy == 1 ? source.fileName() : base + QStringLiteral(" (%1)").arg(copy) + suffix;
        const QString target = dir.absoluteFilePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // A copy, since the documents may sit on another disk than the temporary folder.
        if (QFile::copy(path, target))
            return target;
        break;
    }
    qCWarning(lcApp) << "An unshared file could not be kept in the documents folder";
    return path;
}

} // namespace

FileNotShared::FileNotShared(QString savedPath, QString cause)
    : StateError(QStringLiteral("SHARE_NOT_AVAILABLE")), m_savedPath(std::move(savedPath)),
      m_cause(std::move(cause)) {}

QString FileNotShared::toString() const {
    return QStringLiteral("File not shared, kept at ") + m_savedPath + QStringLiteral(": ") + m_cause;
}

QString keptFileText(const FileNotShared& failed) {
    return QStringLiteral("Quedó guardado en ") + QDir::toNativeSeparators(failed.savedPath()) +
           QLatin1Char('.');
}

QCoro::Task<TextShareOutcome> ShareSheet::shareText(QString, QString) {
    throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    co_return TextShareOutcome::Handed;
}

void installShareSheet(std::shared_ptr<ShareSheet> sheet) {
    installedSheet() = std::move(sheet);
}

QString safeShareFileName(const QString& name) {
    QString base = name;
    base.replace(u'\\', u'/');
    base = base.section(u'/', -1);
    QString safe;
    safe.reserve(base.size());
    for (const QChar c : base) {
        // Characters Windows refuses or reads as a drive or stream (":"), and anything invisible.
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7f ||
                         QStringLiteral("<>:\"|?*").contains(c) || c.category() == QChar::Other_Format;
        safe.append(bad ? QChar(u'_') : c);
    }
    // Windows drops trailing dots and spaces, which would turn "..." into "..".
    while (!safe.isEmpty() && (safe.endsWith(u'.') || safe.endsWith(u' ')))
        safe.chop(1);
    safe = safe.trimmed();
    if (safe.isEmpty())
        throw ArgumentError(QStringLiteral("El nombre de archivo \"%1\" no es válido").arg(name));
    if (isWindowsDeviceName(safe))
        safe.prepend(u'_');
    return safe;
}

QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QString folder, QByteArray bytes,
                             QString name, QString mimeType, QString subject) {
    const QString fileName = safeShareFileName(name);
    const QDir dir(folder);
    const QString path = dir.absoluteFilePath(fileName);
    if (QFileInfo(path).absolutePath() != dir.absolutePath())
        throw ArgumentError(QStringLiteral("El nombre de archivo \"%1\" no es válido").arg(name));
    writeReplacing(path, bytes);
    try {
        co_await sheet->share(path, mimeType, subject);
    } catch (...) {
        throw FileNotShared(path, errorLogText(std::current_exception()));
    }
}

QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QByteArray bytes, QString name,
                             QString mimeType, QString subject) {
    if (!sheet)
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    try {
        co_await shareFileBytes(sheet, privateShareFolder(), std::move(bytes), std::move(name),
                                std::move(mimeType), std::move(subject));
    } catch (const FileNotShared& failed) {
        // The private folder goes with the program: what the user is told to find must outlast it.
        throw FileNotShared(keepLasting(failed.savedPath()), failed.toString());
    }
}

QCoro::Task<> shareFileBytes(QByteArray bytes, QString name, QString mimeType, QString subject) {
    co_await shareFileBytes(installedSheet(), std::move(bytes), std::move(name), std::move(mimeType),
                            std::move(subject));
}

std::shared_ptr<ShareSheet> installedShareSheet() {
    return installedSheet();
}

QCoro::Task<TextShareOutcome> shareText(QString text, QString subject) {
    auto sheet = installedSheet();
    if (!sheet)
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    co_return co_await sheet->shareText(std::move(text), std::move(subject));
}

} // namespace verallo
