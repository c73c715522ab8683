#pragma once

#include "core/notifications/share_file.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace verallo {

class SaveFileDialog;

// The share sheet of a file on a desktop: `dialog` asks where to keep it (starting from its name),
// a copy goes there, and that copy is handed to `then` (the program's stand-in, which shows it in its folder
// for the user to attach or move). Closing the dialog shares nothing and is no failure. A copy that cannot be
// written raises StateError; a stand-in that fails after the copy was kept only leaves a log line.
class SaveAsShareSheet : public ShareSheet {
public:
    SaveAsShareSheet(std::shared_ptr<SaveFileDialog> dialog, QWidget* context,
                     std::shared_ptr<ShareSheet> then = installedShareSheet());

    QCoro::Task<> share(QString filePath, QString mimeType, QString subject) override;

    // Where the last share kept its copy; none when the dialog was closed.
    std::optional<QString> savedPath() const { return m_saved; }

private:
    std::shared_ptr<SaveFileDialog> m_dialog;
    QPointer<QWidget> m_context;
    std::shared_ptr<ShareSheet> m_then;
    std::optional<QString> m_saved;
};

} // namespace verallo
