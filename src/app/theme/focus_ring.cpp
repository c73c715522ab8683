#include "app/theme/focus_ring.h"

#include "app/theme/app_colors.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace verallo {

namespace {

constexpr qreal kRingWidth = 2;
constexpr qreal kInnerWidth = 1.5;

CornerRadii inset(const CornerRadii& radii, qreal by) {
    return {std::max(0.0, radii.topLeft - by), std::max(0.0, radii.topRight - by),
            std::max(0.0, radii.bottomLeft - by), std::max(0.0, radii.bottomRight - by)};
}

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& box, const CornerRadii& radii) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const qreal ring = kRingWidth / 2;
    painter.setPen(QPen(AppColors::accent(), kRingWidth));
    painter.drawPath(roundedPath(box.adjusted(ring, ring, -ring, -ring), inset(radii, ring)));
    const qreal inner = kRingWidth + kInnerWidth / 2;
    painter.setPen(QPen(AppColors::card(), kInnerWidth));
    painter.drawPath(roundedPath(box.adjusted(inner, inner, -inner, -inner), inset(radii, inner)));
    painter.restore();
}

void paintFocusCircle(QPainter& painter, const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    paintFocusRing(painter, square, {side / 2, side / 2, side / 2, side / 2});
}

bool isPressKey(const QKeyEvent& event) {
    const int key = event.key();
    // Held with Ctrl, Alt or Meta the key is a shortcut (Ctrl+Enter charges the sale), not a press of the
    // control that happens to have the focus.
    const bool chord = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !event.isAutoRepeat() && !chord &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

} // namespace verallo
