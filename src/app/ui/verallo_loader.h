#pragma once

#include "app/theme/app_colors.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace verallo {

enum class VeralloSize { Small, Medium, Large };

int veralloSizePx(VeralloSize size);

// The loading indicator used instead of a spinner: the upper half of the mark solid, the lower half breathing
// in and out every 1.5 s. Under reduced motion it stands still with both halves solid.
class VeralloLoader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1500;

    explicit VeralloLoader(VeralloSize size = VeralloSize::Medium,
                           std::optional<ThemeColor> color = std::nullopt, QWidget* parent = nullptr);

    // The fill of the lower half at the point `x` (0..1) of the cycle.
    static qreal fillAt(qreal x);
    static void paintLoader(QPainter& painter, const QRectF& box, qreal fill, const QColor& color);

    void setColor(std::optional<ThemeColor> color);
    QColor color() const;
    qreal fill() const { return m_fill; }
    bool isAnimating() const;
    // The repeating cycle; tests and the gallery step it with setCurrentTime.
    QVariantAnimation* cycle() { return &m_cycle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncMotion();
    void setFill(qreal fill);

    VeralloSize m_size;
    std::optional<ThemeColor> m_color;
    QVariantAnimation m_cycle;
    qreal m_fill = 0;
};

} // namespace verallo
