#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

namespace verallo {

// How a text share ended: handed to the system's share sheet, or, where there is none, copied for the user to
// paste where it should go.
enum class TextShareOutcome { Handed, Copied };

// Hands one file, or a text, to the operating system for the user to send on. May throw.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString filePath, QString mimeType, QString subject) = 0;
    // A sheet that cannot take texts refuses them (StateError "SHARE_NOT_AVAILABLE").
    virtual QCoro::Task<TextShareOutcome> shareText(QString text, QString subject);
};

// A file that was written but that the sheet could not hand on (no program took it): it stays at
// `savedPath()` for the user to find. Its message is "SHARE_NOT_AVAILABLE"; `cause` is the sheet's failure,
// for the log.
class FileNotShared : public StateError {
public:
    FileNotShared(QString savedPath, QString cause);
    QString savedPath() const { return m_savedPath; }
    QString toString() const override;

private:
    QString m_savedPath;
    QString m_cause;
};

// What to tell the user about a file the sheet could not hand on: "Quedó guardado en <path>." (the path as
// the system writes it).
QString keptFileText(const FileNotShared& failed);

// The sheet shareFileBytes uses by default; the program start installs the desktop one.
void installShareSheet(std::shared_ptr<ShareSheet> sheet);

// The last path segment of `name` made safe as a file name on every platform: separators of both kinds, drive
// colons and control characters cannot survive, and neither "." nor "..". Throws ArgumentError when nothing
// usable is left.
QString safeShareFileName(const QString& name);

// Writes `bytes` to a file called `name` in `folder` (replacing what was there) and hands it to `sheet`.
// However `name` is formed, the file stays inside `folder`. Write failures reach the caller; a failure of the
// sheet becomes FileNotShared, naming the written file.
QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QString folder, QByteArray bytes,
                             QString name, QString mimeType, QString subject);
// The same into a folder of this run's own inside the system's temporary folder: readable by this user only
// and removed when the program ends, so a predictable name there cannot be read or replaced by anybody else.
// When the sheet fails, the file is first moved to the user's documents folder (under a free name), where it
// outlasts the program, and FileNotShared names it there.
QCoro::Task<> shareFileBytes(std::shared_ptr<ShareSheet> sheet, QByteArray bytes, QString name,
                             QString mimeType, QString subject);
// The same with the installed sheet (StateError "SHARE_NOT_AVAILABLE" when there is none).
QCoro::Task<> shareFileBytes(QByteArray bytes, QString name, QString mimeType, QString subject);

// The sheet installed by the program start; null when there is none.
std::shared_ptr<ShareSheet> installedShareSheet();

// `text` to the installed sheet (StateError "SHARE_NOT_AVAILABLE" when there is none).
QCoro::Task<TextShareOutcome> shareText(QString text, QString subject);

} // namespace verallo
