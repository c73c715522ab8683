#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace verallo {

// One run of the fly-to-cart animation: a lettered dot that flies in an arc over the window, shrinking as it
// lands. It takes no taps and removes itself at the end.
class FlyingDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 400;
    static constexpr qreal kRise = 70;

    FlyingDot(QPointF from, QString text, QPointF to, QWidget* window);

    // The dot's letter: the first character (a whole code point) upper-cased, or "·" for an empty text.
    static QString letterOf(const QString& text);
    // Where the dot's centre is at eased progress `t`.
    static QPointF centreAt(QPointF from, QPointF to, qreal t);
    QString letter() const { return m_letter; }
    QPointF from() const { return m_from; }
    QPointF to() const { return m_to; }
    QVariantAnimation* animation() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF m_from;
    QPointF m_to;
    QString m_letter;
    qreal m_t = 0;
    QVariantAnimation* m_animation;
};

// Plays the animation once over the window of `context`, from `from` to `to` in window coordinates, with the
// first letter of `text`; returns at once. Nothing happens without a window.
FlyingDot* flyToCart(QWidget* context, QPointF from, const QString& text, QPointF to);

// The centre of `widget` in its window's coordinates; none when it is not laid out or has no size.
std::optional<QPointF> centerOf(const QWidget* widget);

} // namespace verallo
