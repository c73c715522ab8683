#include "app/root/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace verallo {

QIcon appIcon() {
    // Drawn here rather than left to an icon engine plugin, which an installation may lack.
    QSvgRenderer picture(QStringLiteral(":/assets/icon/verallo.svg"));
    QIcon icon;
    if (!picture.isValid())
        return icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        picture.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace verallo
