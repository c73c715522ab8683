/*
 * Paints a round button by hand, without the base tool button's own drawing: first the hover or
 * press circle and the focus ring, then a font glyph in the middle. The chrome is a free function
 * over a plain QToolButton, so it does not depend on this class. The setters store a value and ask
 * for a repaint, and colours are looked up while painting.
 */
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
    // A floor, not the final size: a 24 glyph gives 36, and a caller may fix a larger square.
    setMinimumSize(iconSize + 12, iconSize + 12);
}

void paintIconButtonChrome(QPainter& painter, const QToolButton& button) {
    if (button.isDown() || button.underMouse()) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::secondaryLabel(), button.isDown() ? 0.16 : 0.08));
        // The circle stays 4 inside the shorter side: 40 across in a 48 button.
        const qreal side = std::min(button.width(), button.height()) - 8;
        painter.drawEllipse(QRectF((button.width() - side) / 2, (button.height() - side) / 2, side, side));
        painter.restore();
    }
    if (button.hasFocus())
        paintFocusCircle(painter, QRectF(button.rect()).adjusted(2, 2, -2, -2));
}

// Hides the base class's non-virtual setIcon(), so a call through a QToolButton pointer does not
// come here. The tooltip and accessible name stay as they were.
void IconButton::setIcon(VrIcon icon) {
    m_icon = icon;
    update();
}

void IconButton::setColor(const ThemeColor& color) {
    m_color = color;
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIconButtonChrome(painter, *this);
    // A button that cannot be pressed now (a quantity at its limit) is drawn faint.
    const QColor glyph = m_color ? QColor(m_color->current()) : QColor(AppColors::secondaryLabel());
    painter.setPen(isEnabled() ? glyph : withOpacity(glyph, 0.35));
    painter.setFont(VrIcons::font(m_iconSize));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, m_icon.text());
}

} // namespace verallo
