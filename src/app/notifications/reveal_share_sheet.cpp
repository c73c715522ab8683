/*
 * Stands in for a share sheet by opening a file's folder or filling the clipboard, and reports a
 * failure as an exception through the returned task.
 */
#include "app/notifications/reveal_share_sheet.h"

#include "core/errors.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace verallo {

QCoro::Task<> RevealShareSheet::share(QString filePath, QString, QString) {
    // absolutePath() drops the file name: "/docs/a.pdf" opens "/docs".
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath())))
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    co_return;
}

QCoro::Task<TextShareOutcome> RevealShareSheet::shareText(QString text, QString) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    clipboard->setText(text);
    co_return TextShareOutcome::Copied;
}

} // namespace verallo
