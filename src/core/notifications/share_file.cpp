#include "core/notifications/share_file.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

} // namespace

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
    co_await sheet->share(path, mimeType, subject);
}

QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QByteArray bytes, QString name,
                             QString mimeType, QString subject) {
    if (!sheet)
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    co_await shareFileBytes(sheet, privateShareFolder(), std::move(bytes), std::move(name),
                            std::move(mimeType), std::move(subject));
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
