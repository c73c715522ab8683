#pragma once

#include <QWidget>

#include <functional>

namespace verallo {

// The first-use tips over the new-sale screen's body: a dark layer that takes every tap, with a card of the
// tip's text and, under it, how to go on ("Toca para seguir (1/3)", "Toca para cerrar"). The card sits at the
// tip's height, from -1 (top) to 1 (bottom), 32 px in from each side. It never takes the keys: a code typed
// or scanned meanwhile reaches the search; Escape there goes on. Each tip is announced as a message is.
class SaleTipsOverlay : public QWidget {
    Q_OBJECT
public:
    SaleTipsOverlay(std::function<void()> onTap, QWidget* parent = nullptr);

    // The control that keeps the keys while the tips show (the search): Escape in it goes on.
    void setKeySource(QWidget* source);

    // Shows `step` (0 to 2); -1 hides the layer.
    void setStep(int step);
    int step() const { return m_step; }
    // Where the card lies now.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList textLines(qreal width) const;

    std::function<void()> m_onTap;
    int m_step = -1;
};

} // namespace verallo
