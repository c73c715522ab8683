#include "app/notifications/save_as_share_sheet.h"

#include "app/notifications/save_file_dialog.h"
#include "core/errors.h"
#include "core/logging/log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace verallo {

SaveAsShareSheet::SaveAsShareSheet(std::shared_ptr<SaveFileDialog> dialog, QWidget* context,
                                   std::shared_ptr<ShareSheet> then)
    : m_dialog(std::move(dialog)), m_context(context), m_then(std::move(then)) {}

QCoro::Task<> SaveAsShareSheet::share(QString filePath, QString mimeType, QString subject) {
    m_saved.reset();
    const std::optional<QString> target = m_dialog->choose(m_context, QFileInfo(filePath).fileName());
    if (!target)
        co_return;
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("No se pudo leer el archivo: ") + source.errorString());
    const QByteArray bytes = source.readAll();
    // Written beside the target and put in its place at the end: a failed write never leaves half a file
    // where the user's old one was.
    QSaveFile copy(*target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
        throw StateError(QStringLiteral("No se pudo guardar el archivo: ") + copy.errorString());
    m_saved = *target;
    if (!m_then)
        co_return;
    std::shared_ptr<ShareSheet> then = m_then;
    try {
        co_await then->share(*target, mimeType, subject);
    } catch (...) {
        // The file is where the user put it; only showing it there failed.
        qCWarning(lcApp) << "The saved file was not shown:" << errorLogText(std::current_exception());
    }
}

} // namespace verallo
