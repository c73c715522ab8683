/*
 * Paints the keyboard focus ring as two touching strokes and classifies the keys that act on a
 * focused control. paintFocusCircle() hands paintFocusRing() a square with fully rounded corners,
 * and isPressKey() combines the chord and Enter tests.
 */
#include "app/theme/focus_ring.h"

#include "app/theme/app_colors.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace verallo {

namespace {

constexpr qreal kRingWidth = 2;
constexpr qreal kInnerWidth = 1.5;

// A radius stops at 0 rather than going negative: 2 less 2.75 for the inner line gives a square
// corner.
CornerRadii inset(const CornerRadii& radii, qreal by) {
    return {std::max(0.0, radii.topLeft - by), std::max(0.0, radii.topRight - by),
            std::max(0.0, radii.bottomLeft - by), std::max(0.0, radii.bottomRight - by)};
}

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& box, const CornerRadii& radii) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width on each side of the path, so the 2 px ring goes 1 px in and
    // covers 0 to 2; the inner line at 2.75 covers 2 to 3.5.
    const qreal ring = kRingWidth / 2;
    painter.setPen(QPen(AppColors::accent(), kRingWidth));
    painter.drawPath(roundedPath(box.adjusted(ring, ring, -ring, -ring), inset(radii, ring)));
    const qreal inner = kRingWidth + kInnerWidth / 2;
    painter.setPen(QPen(AppColors::card(), kInnerWidth));
    painter.drawPath(roundedPath(box.adjusted(inner, inner, -inner, -inner), inset(radii, inner)));
    painter.restore();
}

void paintFocusCircle(QPainter& painter, const QRectF& box) {
    // The circle is centred when the box is not square: 40 by 30 gives a side of 30 and radii of
    // 15.
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    paintFocusRing(painter, square, {side / 2, side / 2, side / 2, side / 2});
}

bool isShortcutChord(const QKeyEvent& event) {
    return event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isPressKey(const QKeyEvent& event) {
    return !event.isAutoRepeat() && !isShortcutChord(event) &&
           (event.key() == Qt::Key_Space || isEnterKey(event));
}

} // namespace verallo
