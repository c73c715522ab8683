#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace verallo {

// The faint dotted background of the intro and of empty placeholders. Takes no input and is hidden from
// screen readers.
class DotGrid : public QWidget {
    Q_OBJECT
public:
    explicit DotGrid(qreal spacing = 14, qreal opacity = 0.07, bool fade = true, QWidget* parent = nullptr);

    // The centres of the dots of a grid of `spacing` in an area of `size`.
    static QList<QPointF> dotCenters(const QSizeF& size, qreal spacing);
    // The colour of the dots for the current theme.
    static QColor dotColor(qreal opacity);
    // Paints the dots of `size` that reach into `exposed` (all of them when it is empty): a repaint of a
    // small part (a busy button's spinner over the grid) does not walk thousands of dots.
    static void paintGrid(QPainter& painter, const QSizeF& size, qreal spacing, qreal opacity, bool fade,
                          const QRectF& exposed = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_spacing;
    qreal m_opacity;
    bool m_fade;
};

} // namespace verallo
