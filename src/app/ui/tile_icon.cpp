/*
 * Paints an icon glyph over a faint rounded square, both in one tint worked out at paint time. The
 * optional colour is reduced to a choice between two theme colours and is not itself drawn.
 */
#include "app/ui/tile_icon.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"

#include <QPainter>

namespace verallo {

TileIcon::TileIcon(VrIcon icon, std::optional<ThemeColor> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)) {
    setFixedSize(32, 32);
    hideFromAccessibility(this);
}

bool TileIcon::isReddish(const QColor& color) {
    // From the 16-bit components in double precision: the float components round 0.8 up past 0.8.
    const QRgba64 rgb = color.toRgb().rgba64();
    const auto unit = [](quint16 component) { return component / 65535.0; };
    // The limits are strict: a red of 204 is exactly 0.8 and does not count, while 205 does, given
    // low enough green and blue.
    return unit(rgb.red()) > 0.8 && unit(rgb.green()) < 0.4 && unit(rgb.blue()) < 0.5;
}

QColor TileIcon::tintFor(const std::optional<QColor>& color) {
    // No colour at all also gives the accent.
    return color && isReddish(*color) ? AppColors::danger() : AppColors::accent();
}

void TileIcon::setIcon(VrIcon icon) {
    m_icon = icon;
    update();
}

void TileIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor t = tint();
    painter.setPen(Qt::NoPen);
    // The dark theme gets a stronger fill, 0.16 against 0.10.
    painter.setBrush(withOpacity(t, themeIsDark() ? 0.16 : 0.10));
    painter.drawRoundedRect(QRectF(rect()), 9, 9);
    painter.setPen(t);
    painter.setFont(VrIcons::font(18));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
}

} // namespace verallo
