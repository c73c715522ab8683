#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace verallo {

// The full brand mark at a point of its assembly: the opening line, the fan of five wedges, the solid lower
// half and the yellow centre dot.
struct VeralloMarkPainter {
    qreal progress = 1;
    QColor markColor;
    QColor accentColor = QColor(0xFF, 0xC9, 0x3C);
    QColor lineColor;
    QColor backgroundColor;

    void paint(QPainter& painter, const QSizeF& size) const;
    // The painted mark changes only with these.
    bool shouldRepaint(const VeralloMarkPainter& old) const;

    // The mark in the theme's colours (intro mark and overlay).
    static VeralloMarkPainter themed(qreal progress);
    // The radius of the mark at `progress` in a box whose shorter side is `side`.
    static qreal radiusAt(qreal progress, qreal side);
};

} // namespace verallo
