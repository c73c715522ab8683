#pragma once

#include "app/ui/accessible_node.h"
#include "app/ui/clock_animation.h"
#include "core/feedback/feedback.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace verallo {

enum class CelebrationLevel { Small, Medium, Big };

// What each level plays and shows.
struct CelebrationSpec {
    int lifeMs;
    std::optional<Feedback::Cue> cue;
    int confettiPieces;
    int confettiMs;
    unsigned confettiSeed;
    bool banner;
};
CelebrationSpec celebrationSpec(CelebrationLevel level);

// One piece of confetti, fixed when the burst is first shown.
struct ConfettiPiece {
    qreal angle;
    qreal speed;
    qreal size;
    qreal spin;
    QColor color;
    bool disc;
};

// Pieces flying up from a point a little above the middle, falling back and fading over the last 40 %.
class ConfettiBurst : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPieces = 24;

    ConfettiBurst(int durationMs, int pieceCount, unsigned seed, QWidget* parent = nullptr);

    // The pieces a seed gives: the same seed, the same burst. At most kMaxPieces.
    static std::vector<ConfettiPiece> generate(int pieceCount, unsigned seed);
    // Where a piece is centred at progress `t` in a box of `box`, its opacity and its rotation (radians).
    static QPointF centreAt(const ConfettiPiece& piece, qreal t, const QSizeF& box);
    static qreal opacityAt(qreal t);

    const std::vector<ConfettiPiece>& pieces() const { return m_pieces; }
    ClockAnimation* animation() { return &m_animation; }
    qreal progress() const { return m_animation.progress(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ClockAnimation m_animation;
    int m_pieceCount;
    unsigned m_seed;
    std::vector<ConfettiPiece> m_pieces;
    bool m_started = false;
};

// A round check that pops in with an elastic overshoot.
class SuccessCheckPop : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kPopMs = 520;
    static constexpr qreal kMaxScale = 1.3;

    explicit SuccessCheckPop(int size = 72, QWidget* parent = nullptr);

    // The elastic-out curve, held to at most kMaxScale.
    static qreal scaleAt(qreal t);
    qreal scale() const { return scaleAt(m_animation.progress()); }
    ClockAnimation* animation() { return &m_animation; }

    // The circle's diameter; the widget is larger by the room its overshoot needs on each side.
    int circleSize() const { return m_size; }
    int overshootRoom() const;
    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Graphic; }
    QString accessibleNodeLabel() const override { return QStringLiteral("Listo"); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    ClockAnimation m_animation;
    bool m_started = false;
};

// The overlay of one celebration: covers its host, lets all input through, and removes itself at the end of
// its life after fading over the last fifth of it.
class Celebration : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    Celebration(QWidget* host, CelebrationLevel level, const QString& message,
                std::function<void()> done = {});

    static qreal opacityAt(qreal lifeProgress);

    CelebrationLevel level() const { return m_level; }
    QString message() const { return m_message; }
    qreal opacity() const { return opacityAt(m_life.progress()); }
    ClockAnimation* life() { return &m_life; }
    ConfettiBurst* confetti() const { return m_confetti; }
    SuccessCheckPop* check() const { return m_check; }
    // The message banner of a big celebration, else null.
    QWidget* banner() const { return m_banner; }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::AlertMessage; }
    QString accessibleNodeLabel() const override;
    bool accessibleNodeExcludesChildren() const override { return true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void setLifeProgress(qreal progress);

    QPointer<QWidget> m_host;
    CelebrationLevel m_level;
    QString m_message;
    std::function<void()> m_done;
    ClockAnimation m_life;
    ConfettiBurst* m_confetti = nullptr;
    SuccessCheckPop* m_check = nullptr;
    QWidget* m_banner = nullptr;
    QWidget* m_centre = nullptr;
    bool m_started = false;
};

// Celebrates over the whole window of `context` with the level's cue ("Listo, anotado" without a message).
// Several may overlap; each removes itself. Gives the overlay, or null (and plays nothing) without a window.
Celebration* celebrate(QWidget* context, CelebrationLevel level,
                       const std::optional<QString>& message = std::nullopt);

} // namespace verallo
