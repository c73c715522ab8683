/*
 * Paints a rounded surface that can be tapped, and plays its press. The widget paints the
 * decoration, content and focus ring; the graphics effect adds what lies outside it or over its
 * children, reading the surface's state directly as a friend. Pointer events go through
 * setPressed, which animates m_scale and m_veil, and their steps call refreshEffect, which keeps
 * the effect on only while it has something to draw. Keys and accessibility run the action without
 * the pressed look. A change to the shadows or the draw scale must also refresh the bounds of the
 * effect.
 */
#include "app/ui/press_surface.h"

#include "app/theme/focus_ring.h"

#include "app/ui/easing.h"
#include "app/ui/reduced_motion.h"
#include "core/feedback/feedback.h"

#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

namespace verallo {

// Draws what must reach beyond the widget or over its children: the shadows, the press scale of the whole
// surface (children included) and the veil.
class SurfaceEffect : public QGraphicsEffect {
public:
    explicit SurfaceEffect(Surface* surface) : QGraphicsEffect(surface), m_surface(surface) {}

    QRectF boundingRectFor(const QRectF& rect) const override {
        const QRectF shadowed = rect.marginsAdded(shadowExtent(m_surface->m_decoration.shadows));
        if (m_surface->m_drawScale <= 1)
            return shadowed;
        // A shadowed area of 100 by 40 at draw scale 1.2 grows by 10 on the left and right and by
        // 4 at the top and bottom.
        const qreal grow = (m_surface->m_drawScale - 1) / 2;
        return shadowed.marginsAdded(QMarginsF(grow * shadowed.width(), grow * shadowed.height(),
                                               grow * shadowed.width(), grow * shadowed.height()));
    }

    // updateBoundingRect is protected in QGraphicsEffect; this opens it to the surface.
    void refreshBounds() { updateBoundingRect(); }

protected:
    void draw(QPainter* painter) override {
        const Surface& s = *m_surface;
        const QRectF box = s.boxRect();
        const QPainterPath shape = roundedPath(box, s.m_decoration.radii);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Press and draw scale multiply: 0.98 and 1.5 give 1.47. The transform covers shadows,
        // source and veil alike, so they stay aligned.
        if (const qreal scale = s.m_scale * s.m_drawScale; scale != 1) {
            painter->translate(box.center());
            painter->scale(scale, scale);
            painter->translate(-box.center());
        }
        if (s.m_drawOpacity != 1)
            painter->setOpacity(painter->opacity() * s.m_drawOpacity);
        paintCachedShadows(*painter, box);
        // Always through a pixmap: drawing the source directly lands at a doubled offset when a parent is
        // rendered with QWidget::render.
        QPoint offset;
        const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->drawPixmap(offset, source);
        // Filled last, so that it darkens the child widgets too; a full veil of 0.08 gives an
        // alpha of 20.
        if (s.m_veil > 0)
            painter->fillPath(shape, QColor(0, 0, 0, qRound(255 * s.m_veil)));
        painter->restore();
    }

private:
    // The shadows are rendered once and kept until the list, box, radii or pixel ratio changes.
    // Press steps change none of these, so they reuse the picture under the painter's scale.
    void paintCachedShadows(QPainter& painter, const QRectF& box) {
        const auto& shadows = m_surface->m_decoration.shadows;
        if (shadows.isEmpty())
            return;
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QRectF area = box.marginsAdded(shadowExtent(shadows));
        if (m_cacheShadows != shadows || m_cacheBox != box || m_cacheDpr != dpr ||
            m_cacheRadii != m_surface->m_decoration.radii) {
            m_cacheShadows = shadows;
            m_cacheBox = box;
            m_cacheDpr = dpr;
            m_cacheRadii = m_surface->m_decoration.radii;
            // toSize may round down, so a pixel is added each way: 100.2 by 40 at ratio 1.5 is
            // 150.3 by 60 and makes 151 by 61.
            m_cache = QImage((area.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            m_cache.setDevicePixelRatio(dpr);
            m_cache.fill(Qt::transparent);
            QPainter p(&m_cache);
            // Shadows can reach to negative coordinates; this moves the corner of their area to
            // the origin of the image.
            p.translate(-area.topLeft());
            paintShadows(p, box, m_surface->m_decoration.radii, shadows);
        }
        painter.drawImage(area.topLeft(), m_cache);
    }

    Surface* m_surface;
    QImage m_cache;
    ShadowList m_cacheShadows;
    QRectF m_cacheBox;
    CornerRadii m_cacheRadii;
    // No device has a ratio of 0, so the first paint with shadows fills the cache.
    qreal m_cacheDpr = 0;
};

Surface::Surface(QWidget* parent) : QWidget(parent), m_effect(new SurfaceEffect(this)) {
    installKitAccessibility();
    setGraphicsEffect(m_effect);
    // Set before the handlers are connected, so that these zeros cannot reach m_scale, which has
    // to rest at 1.
    for (auto* animation : {&m_scaleAnimation, &m_veilAnimation}) {
        animation->setStartValue(0.0);
        animation->setEndValue(0.0);
    }
    connect(&m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        refreshEffect();
    });
    connect(&m_veilAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_veil = value.toReal();
        refreshEffect();
    });
    refreshEffect();
}

// Drawing through the effect costs an off-screen picture per paint: a surface at rest without shadows
// paints directly, which matters where many of them share a screen (the grids of products).
void Surface::refreshEffect() {
    const bool needed = !m_decoration.shadows.isEmpty() || m_scale != 1 || m_veil > 0 || m_drawOpacity != 1 ||
                        m_drawScale != 1;
    if (needed != m_effect->isEnabled())
        m_effect->setEnabled(needed);
    if (needed)
        m_effect->update();
    else
        update();
}

Surface::~Surface() {
    // The effect asks this surface for its shadows; it must go while the surface is still whole.
    setGraphicsEffect(nullptr);
}

void Surface::setDecoration(const SurfaceDecoration& decoration) {
    if (decoration == m_decoration)
        return;
    // Compared before the assignment; afterwards both lists would be equal and the bounds would
    // keep the old reach.
    const bool reach = decoration.shadows != m_decoration.shadows;
    m_decoration = decoration;
    if (reach)
        m_effect->refreshBounds();
    refreshEffect();
    // With the effect on, refreshEffect redraws only the effect, which may reuse its picture of
    // the widget; a new fill or border needs the widget painted again.
    update();
}

void Surface::setOuterMargin(const QMargins& margin) {
    m_outerMargin = margin;
    m_effect->refreshBounds();
    update();
}

// A 120 by 60 widget with a margin of 10 all round has its box at (10, 10), 100 by 40. Painting,
// hit tests and the centre of scaling use this box.
QRectF Surface::boxRect() const {
    return QRectF(rect()).marginsRemoved(m_outerMargin.toMarginsF());
}

void Surface::setDrawOpacity(qreal opacity) {
    if (opacity == m_drawOpacity)
        return;
    m_drawOpacity = opacity;
    refreshEffect();
}

void Surface::setDrawScale(qreal scale) {
    if (scale == m_drawScale)
        return;
    m_drawScale = scale;
    // The bounds are computed from m_drawScale, so it must be set first.
    m_effect->refreshBounds();
    refreshEffect();
}

void Surface::setTapAction(std::function<void()> action) {
    m_action = std::move(action);
    setFocusPolicy(m_action ? Qt::TabFocus : Qt::NoFocus);
    // A surface that loses its action during a press would otherwise stay shrunk and veiled.
    if (!m_action)
        setPressed(false);
}

void Surface::setSemanticLabel(const QString& label) {
    // Every new name is announced, and with a screen reader on, announcing makes the accessible object of
    // the surface: cells bound again with the same product (a keystroke, a restyle) announce nothing.
    if (label == m_semanticLabel && accessibleName() == label)
        return;
    m_semanticLabel = label;
    setAccessibleName(label);
}

// m_enabled shapes what accessibility is told; the tap handlers look at m_action instead.
QAccessible::Role Surface::accessibleNodeRole() const {
    // A button without an action is still announced as a button when it is declared disabled.
    if (m_isButton && (hasTapAction() || !m_enabled))
        return QAccessible::Button;
    return QAccessible::Grouping;
}

bool Surface::accessibleNodePress() {
    if (!m_action)
        return false;
    // Copied because the action may call setTapAction, which would replace the function while it
    // runs.
    auto action = m_action;
    action();
    return true;
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSurface(painter);
    paintFocus(painter);
}

void Surface::paintFocus(QPainter& painter) {
    if (hasFocus() && m_action)
        paintFocusRing(painter, boxRect(), m_decoration.radii);
}

// Paints from bottom to top, so a gradient covers the fill and the border lies over the ornament.
void Surface::paintSurface(QPainter& painter) {
    const QRectF box = boxRect();
    const QPainterPath shape = roundedPath(box, m_decoration.radii);
    if (m_decoration.fill)
        painter.fillPath(shape, *m_decoration.fill);
    if (const auto& g = m_decoration.gradient) {
        QLinearGradient gradient(box.topLeft(), g->diagonal ? box.bottomRight() : box.bottomLeft());
        gradient.setColorAt(0, g->from);
        gradient.setColorAt(1, g->to);
        painter.fillPath(shape, gradient);
    }
    if (m_decoration.ornament) {
        painter.save();
        // The clip keeps the ornament inside the rounded corners, and the shift lets it paint as
        // if the box began at (0, 0).
        painter.setClipPath(shape);
        painter.translate(box.topLeft());
        m_decoration.ornament->paint(painter, box.size());
        painter.restore();
    }
    // Qt draws a pen of width 0 as a hairline, so a zero width has to be skipped here.
    if (const auto& border = m_decoration.border; border && border->color.alpha() > 0 && border->width > 0) {
        // The border lies inside the box, following the same corners.
        const qreal half = border->width / 2;
        // With width 2 and a corner of 12, the stroke runs 1 inside the box on a corner of 11. A
        // radius smaller than half the width stops at 0.
        const auto& r = m_decoration.radii;
        const QPainterPath edge =
            roundedPath(box.adjusted(half, half, -half, -half),
                        {std::max(0.0, r.topLeft - half), std::max(0.0, r.topRight - half),
                         std::max(0.0, r.bottomLeft - half), std::max(0.0, r.bottomRight - half)});
        painter.strokePath(edge, QPen(border->color, border->width));
    }
    paintContent(painter);
}

void Surface::paintContent(QPainter&) {}

void Surface::keyPressEvent(QKeyEvent* event) {
    if (!m_action || !isPressKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // The action may replace or delete this surface; keep it alive until it returns.
    auto action = m_action;
    Feedback::tap();
    action();
}

void Surface::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void Surface::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void Surface::mousePressEvent(QMouseEvent* event) {
    // An ignored press travels on to the parent, so clicks pass through the outer margin and
    // through a surface without an action.
    if (!m_action || event->button() != Qt::LeftButton || !boxRect().contains(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(true);
}

// Coming back with the button still held does not press again; that takes a new press.
void Surface::mouseMoveEvent(QMouseEvent* event) {
    // Leaving the surface with the button held cancels the tap.
    if (m_pressed && !boxRect().contains(event->position()))
        setPressed(false);
    event->accept();
}

void Surface::mouseReleaseEvent(QMouseEvent* event) {
    // After a drag out of the box m_pressed is already false, so that release ends here without a
    // tap.
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setPressed(false);
    // setPressed has just emitted pressedChanged, and a listener may have taken the action away,
    // so it is tested only now.
    if (!m_action || !boxRect().contains(event->position()))
        return;
    // The action may replace or delete this surface; keep it alive until it returns.
    auto action = m_action;
    Feedback::tap();
    action();
}

void Surface::setPressed(bool pressed) {
    // A release is let through without an action, because setTapAction clears the press after
    // removing it.
    if (pressed == m_pressed || (pressed && !m_action))
        return;
    m_pressed = pressed;
    if (!reduceMotion()) {
        if (pressed)
            animate(m_scaleAnimation, kPressedScale, kPressMs, easeOutCurve());
        else
            animate(m_scaleAnimation, 1.0, kReleaseMs, cubicBezier(0.34, 1.35, 0.64, 1.0));
    } else {
        // No refresh is needed here: the veil change below calls refreshEffect.
        m_scaleAnimation.stop();
        m_scale = 1;
    }
    animate(m_veilAnimation, pressed ? kVeilOpacity : 0.0, motionDur(kVeilMs),
            QEasingCurve(QEasingCurve::Linear));
    emit pressedChanged(pressed);
}

void Surface::animate(QVariantAnimation& animation, qreal to, int ms, const QEasingCurve& curve) {
    animation.stop();
    // The address of the animation tells which member it drives. Starting from that member lets a
    // release early in a press begin at the scale reached so far, not at 0.98.
    const qreal from = &animation == &m_scaleAnimation ? m_scale : m_veil;
    if (ms <= 0) {
        (&animation == &m_scaleAnimation ? m_scale : m_veil) = to;
        refreshEffect();
        return;
    }
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(ms);
    animation.setEasingCurve(curve);
    animation.start();
}

} // namespace verallo
