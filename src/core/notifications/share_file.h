#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

// Hands one file to the operating system for the user to send on. May throw.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString filePath, QString mimeType, QString subject) = 0;
};

// The sheet shareFileBytes uses by default; the program start installs the desktop one.
void installShareSheet(std::shared_ptr<ShareSheet> sheet);

// The last path segment of `name` made safe as a file name on every platform: separators of both kinds, drive
// colons and control characters cannot survive, and neither "." nor "..". Throws ArgumentError when nothing
// usable is left.
QString safeShareFileName(const QString& name);

// Writes `bytes` to a file called `name` in `folder` (replacing what was there) and hands it to `sheet`.
// However `name` is formed, the file stays inside `folder`. Write and share failures reach the caller.
QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QString folder, QByteArray bytes,
                             QString name, QString mimeType, QString subject);
// The same into the system's temporary folder, with the installed sheet (StateError "SHARE_NOT_AVAILABLE"
// when there is none).
QCoro::Task<> shareFileBytes(QByteArray bytes, QString name, QString mimeType, QString subject);

} // namespace verallo
