#include "app/ui/icon_button.h"

#include "app/theme/app_colors.h"
#include "app/theme/focus_ring.h"

#include <QPainter>

namespace verallo {

IconButton::IconButton(VrIcon icon, int iconSize, const QString& tooltip, QWidget* parent)
    : QToolButton(parent), m_icon(icon), m_iconSize(iconSize) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setMinimumSize(iconSize + 12, iconSize + 12);
}

void IconButton::setColor(const ThemeColor& color) {
    m_color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::secondaryLabel(), isDown() ? 0.16 : 0.08));
        const qreal side = std::min(width(), height()) - 8;
        painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    }
    if (hasFocus())
        paintFocusCircle(painter, QRectF(rect()).adjusted(2, 2, -2, -2));
    // A button that cannot be pressed now (a quantity at its limit) is drawn faint.
    const QColor glyph = m_color ? QColor(m_color->current()) : QColor(AppColors::secondaryLabel());
    painter.setPen(isEnabled() ? glyph : withOpacity(glyph, 0.35));
    painter.setFont(VrIcons::font(m_iconSize));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
}

} // namespace verallo
