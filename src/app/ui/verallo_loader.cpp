/*
 * Draws a round loading mark whose lower half opens and closes while the widget is visible. An
 * endless animation sends its value through fillAt to setFill, and each change of fill repaints
 * through paintLoader. Showing the widget and changing the motion setting both go through
 * syncMotion, while hiding it pauses the cycle.
 */
#include "app/ui/verallo_loader.h"

#include "app/theme/app_colors.h"
#include "app/ui/accessible_node.h"
#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"

#include <QPainter>

#include <algorithm>

namespace verallo {

int veralloSizePx(VeralloSize size) {
    switch (size) {
    case VeralloSize::Small:
        return 18;
    case VeralloSize::Medium:
        return 30;
    case VeralloSize::Large:
        return 48;
    }
    return 30;
}

VeralloLoader::VeralloLoader(VeralloSize size, std::optional<ThemeColor> color, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(std::move(color)) {
    const int px = veralloSizePx(size);
    setFixedSize(px, px);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Cargando"));
    setAccessibleRole(this, QAccessible::Animation);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(kCycleMs);
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFill(fillAt(value.toReal())); });
    connect(&MotionSettings::instance(), &MotionSettings::changed, this, [this] {
        // A hidden loader can ignore the change, because showEvent reads the setting again.
        if (isVisible())
            syncMotion();
    });
}

// Opens over the first 55% of the cycle, holds until 75% and closes over the rest. With a cycle of
// 1500 ms that is 825, 300 and 375 ms.
qreal VeralloLoader::fillAt(qreal x) {
    if (x < 0.55)
        return easeInOutCubic(x / 0.55);
    if (x < 0.75)
        return 1;
    return 1 - easeInOutCubic(std::min(1.0, (x - 0.75) / 0.25));
}

void VeralloLoader::paintLoader(QPainter& painter, const QRectF& box, qreal fill, const QColor& color) {
    const qreal d = 0.92 * std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this is the upper half.
    painter.drawPie(circle, 0, 180 * 16);
    if (fill > 0) {
        // Only the width follows the fill: a circle 40 across at 0.5 gives an ellipse 20 wide and
        // 40 high, still centred.
        const QRectF ellipse(circle.center().x() - d * fill / 2, circle.top(), d * fill, d);
        painter.drawPie(ellipse, 180 * 16, 180 * 16);
    }
    if (fill < 1) {
        // A faint full half stays behind the moving one and fades as it opens: an opaque colour at
        // fill 0.5 gets an alpha of 0.065.
        painter.setBrush(withOpacity(color, color.alphaF() * (1 - fill) * 0.13));
        painter.drawPie(circle, 180 * 16, 180 * 16);
    }
    painter.restore();
}

void VeralloLoader::setColor(std::optional<ThemeColor> color) {
    if (color == m_color)
        return;
    m_color = std::move(color);
    update();
}

QColor VeralloLoader::color() const {
    return m_color ? m_color->current() : AppColors::accent();
}

bool VeralloLoader::isAnimating() const {
    return m_cycle.state() == QAbstractAnimation::Running;
}

QSize VeralloLoader::sizeHint() const {
    const int px = veralloSizePx(m_size);
    return {px, px};
}

void VeralloLoader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoader(painter, rect(), m_fill, color());
}

void VeralloLoader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncMotion();
}

void VeralloLoader::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Pausing keeps the place in the cycle, so the next show goes on from there.
    m_cycle.pause();
}

void VeralloLoader::syncMotion() {
    if (reduceMotion()) {
        m_cycle.stop();
        setFill(1);
        return;
    }
    // A paused cycle has to be resumed, since start() would begin it again from 0. A running one
    // is left alone.
    if (m_cycle.state() == QAbstractAnimation::Paused)
        m_cycle.resume();
    else if (m_cycle.state() == QAbstractAnimation::Stopped)
        m_cycle.start();
}

void VeralloLoader::setFill(qreal fill) {
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

} // namespace verallo
