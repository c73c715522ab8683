#pragma once

#include <QEasingCurve>

namespace verallo {

// The named curves of the kit.
inline qreal easeInOutCubic(qreal x) {
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(x);
}
inline qreal easeOutCubic(qreal x) {
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(x);
}
inline qreal easeInCubic(qreal x) {
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(x);
}
inline qreal easeOutBack(qreal x) {
    return QEasingCurve(QEasingCurve::OutBack).valueForProgress(x);
}

// A cubic Bézier easing through (0, 0), (x1, y1), (x2, y2), (1, 1).
QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2);

// The standard ease-out: cubic (0, 0, 0.58, 1).
QEasingCurve easeOutCurve();

} // namespace verallo
