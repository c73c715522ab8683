#pragma once

#include "app/ui/accessible_node.h"

#include <QColor>
#include <QMargins>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace verallo {

class SkeletonShimmer;

// Grey placeholder shapes shown while data loads, with a band of light that sweeps across them every 1.6 s
// (still under reduced motion). Screen readers hear one "Cargando" for the whole placeholder.
class Skeleton : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1600;

    explicit Skeleton(QWidget* child, QWidget* parent = nullptr);
    ~Skeleton() override;

    // The colour of every shape, and of the band of light over them.
    static QColor placeholderColor();
    static QColor sheenColor();
    // The centre of the band, in box units (-1 left edge, 1 right edge), at the controller value `v`.
    static qreal bandCentreAt(qreal v) { return 3 * v - 1; }

    QWidget* child() const { return m_child; }
    qreal value() const { return m_value; }
    bool isAnimating() const { return m_controller.state() == QAbstractAnimation::Running; }
    QVariantAnimation* controller() { return &m_controller; }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Animation; }
    QString accessibleNodeLabel() const override { return QStringLiteral("Cargando"); }
    bool accessibleNodeExcludesChildren() const override { return true; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncMotion();

    QWidget* m_child;
    QVariantAnimation m_controller;
    SkeletonShimmer* m_effect;
    qreal m_value = 0;

    friend class SkeletonShimmer;
};

// A rounded bar of the placeholder colour; without a width it takes all there is.
class SkeletonLine : public QWidget {
    Q_OBJECT
public:
    SkeletonLine(std::optional<int> width, int height, qreal radius, QWidget* parent = nullptr);

    std::optional<int> lineWidth() const { return m_width; }
    int lineHeight() const { return m_height; }
    qreal radius() const { return m_radius; }

    QSize sizeHint() const override { return {m_width.value_or(40), m_height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_width;
    int m_height;
    qreal m_radius;
};

// The stand-in for one list row (not animated by itself).
class SkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A column of row stand-ins, 10 px apart.
class SkeletonList : public Skeleton {
    Q_OBJECT
public:
    explicit SkeletonList(int count = 6, QMargins padding = QMargins(16, 16, 16, 16),
                          QWidget* parent = nullptr);
};

// The stand-in for a figure card: a caption, a big figure and `lines` short lines.
class SkeletonFigureCard : public Skeleton {
    Q_OBJECT
public:
    explicit SkeletonFigureCard(int lines = 2, QWidget* parent = nullptr);
};

// The stand-in for a hero card: three lines beside a disc.
class SkeletonHeroCard : public Skeleton {
    Q_OBJECT
public:
    explicit SkeletonHeroCard(QWidget* parent = nullptr);
};

} // namespace verallo
