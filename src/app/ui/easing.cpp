/*
 * Builds easing curves from one Bézier segment, which starts at (0, 0) implicitly and ends at (1,
 * 1).
 */
#include "app/ui/easing.h"

#include <QPointF>

namespace verallo {

QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve easeOutCurve() {
    return cubicBezier(0, 0, 0.58, 1);
}

} // namespace verallo
