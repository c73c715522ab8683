#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/painting.h"
#include "app/ui/accessible_node.h"
#include "app/ui/ornaments.h"

#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace verallo {

class SurfaceEffect;

// A two-colour gradient across the surface: top to bottom, or top-left to bottom-right.
struct SurfaceGradient {
    QColor from;
    QColor to;
    bool diagonal = false;
    bool operator==(const SurfaceGradient&) const = default;
};

struct BorderSide {
    QColor color;
    qreal width = 1;
    bool operator==(const BorderSide&) const = default;
};

struct SurfaceDecoration {
    std::optional<QColor> fill;
    std::optional<SurfaceGradient> gradient;
    std::optional<BorderSide> border;
    ShadowList shadows;
    CornerRadii radii;
    std::optional<HalfDotDecor> ornament;
    bool operator==(const SurfaceDecoration&) const = default;
};

// The press surface under the key buttons, cards and tiles (and nothing else): decoration, a slight shrink
// and a dark veil while pressed, a spring-back on release, and the tap cue before the action. A surface with
// an action is reached with Tab (a click does not take the focus from a field) and tapped with Space or
// Enter; while it has the focus an accent ring follows its edge.
class Surface : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr qreal kPressedScale = 0.98;
    static constexpr qreal kVeilOpacity = 0.08;
    static constexpr int kPressMs = 70;
    static constexpr int kReleaseMs = 160;
    static constexpr int kVeilMs = 90;

    explicit Surface(QWidget* parent = nullptr);
    ~Surface() override;

    void setDecoration(const SurfaceDecoration& decoration);
    const SurfaceDecoration& decoration() const { return m_decoration; }
    // Space outside the decorated box, which takes no taps.
    void setOuterMargin(const QMargins& margin);
    QMargins outerMargin() const { return m_outerMargin; }
    QRectF boxRect() const;

    void setTapAction(std::function<void()> action);
    bool hasTapAction() const { return static_cast<bool>(m_action); }
    void setSemanticLabel(const QString& label);
    QString semanticLabel() const { return m_semanticLabel; }
    void setExcludeChildSemantics(bool exclude) { m_excludeChildSemantics = exclude; }
    void setIsButton(bool isButton) { m_isButton = isButton; }
    void setSurfaceEnabled(bool enabled) { m_enabled = enabled; }
    bool isSurfaceEnabled() const { return m_enabled; }

    // The whole surface, children included, drawn at `opacity` and scaled by `scale` about the centre of its
    // box, on top of the press; a scale above 1 reaches outside the widget.
    void setDrawOpacity(qreal opacity);
    void setDrawScale(qreal scale);
    qreal drawOpacity() const { return m_drawOpacity; }
    qreal drawScale() const { return m_drawScale; }

    bool isPressed() const { return m_pressed; }
    qreal scale() const { return m_scale; }
    qreal veilOpacity() const { return m_veil; }
    // The running press animations; tests step them with setCurrentTime.
    QVariantAnimation* scaleAnimation() { return &m_scaleAnimation; }
    QVariantAnimation* veilAnimation() { return &m_veilAnimation; }

    QAccessible::Role accessibleNodeRole() const override;
    QString accessibleNodeLabel() const override { return m_semanticLabel; }
    bool accessibleNodeEnabled() const override { return m_enabled; }
    bool accessibleNodeExcludesChildren() const override { return m_excludeChildSemantics; }
    // Runs the action directly, without the cue.
    bool accessibleNodePress() override;

signals:
    void pressedChanged(bool pressed);

protected:
    // paintSurface, then paintFocus.
    void paintEvent(QPaintEvent* event) override;
    // The decoration, the ornament and the content, in widget coordinates (on a painter set to antialias).
    void paintSurface(QPainter& painter);
    // The focus ring, while the surface has the focus and an action.
    void paintFocus(QPainter& painter);
    // Drawn over the decoration and ornament, under child widgets and the veil.
    virtual void paintContent(QPainter& painter);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setPressed(bool pressed);
    void refreshEffect();
    void animate(QVariantAnimation& animation, qreal to, int ms, const QEasingCurve& curve);

    SurfaceDecoration m_decoration;
    QMargins m_outerMargin;
    std::function<void()> m_action;
    QString m_semanticLabel;
    bool m_excludeChildSemantics = false;
    bool m_isButton = false;
    bool m_enabled = true;
    bool m_pressed = false;
    qreal m_scale = 1;
    qreal m_veil = 0;
    qreal m_drawOpacity = 1;
    qreal m_drawScale = 1;
    QVariantAnimation m_scaleAnimation;
    QVariantAnimation m_veilAnimation;
    SurfaceEffect* m_effect;

    friend class SurfaceEffect;
};

} // namespace verallo
