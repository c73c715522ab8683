#pragma once

#include "app/ui/accessible_node.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace verallo {

// Whether the intro overlay has started to play in this run. Set once and never cleared.
bool introPlayed();
// Marks the intro as played without playing it (a screen that shows the brand itself, like the sign-in).
void markIntroPlayed();
// Tests that run several overlays in one process start each from a fresh run.
void resetIntroPlayedForTesting();

// The brand mark assembling itself once, as on the sign-in screen. A tap while it plays shows it complete.
class VeralloIntroMark : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    explicit VeralloIntroMark(int size = 96, int durationMs = 1300, QWidget* parent = nullptr);

    qreal progress() const { return m_progress; }
    bool hasStarted() const { return m_started; }
    QVariantAnimation* controller() { return &m_controller; }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Graphic; }
    QString accessibleNodeLabel() const override { return QStringLiteral("Verallo"); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setProgress(qreal progress);

    QVariantAnimation m_controller;
    qreal m_progress = 0;
    bool m_started = false;
};

// Covers `child` with the full-screen brand intro once per run, the first time it is shown with motion
// allowed. A tap anywhere ends the intro at once.
class VeralloIntroOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 1400;

    explicit VeralloIntroOverlay(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    bool isPlaying() const { return m_playing; }
    bool hasStarted() const { return m_started; }
    QVariantAnimation* controller() { return &m_controller; }
    // The intro layer while it plays, else null.
    QWidget* introLayer() const { return m_layer; }

    // Opacity of the intro and progress of its mark at the controller value `v`.
    static qreal introOpacityAt(qreal v);
    static qreal markProgressAt(qreal v);

    void skip();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void finish();

    QPointer<QWidget> m_child;
    QPointer<QWidget> m_layer;
    QVariantAnimation m_controller;
    bool m_started = false;
    bool m_playing = false;
};

} // namespace verallo
