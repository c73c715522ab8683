#include "app/notifications/reveal_share_sheet.h"

#include "core/errors.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace verallo {

QCoro::Task<> RevealShareSheet::share(QString filePath, QString, QString) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath())))
        throw StateError(QStringLiteral("SHARE_NOT_AVAILABLE"));
    co_return;
}

} // namespace verallo
