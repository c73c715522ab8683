#pragma once

#include <QPointer>
#include <QWidget>

namespace verallo {

class AnimatedSize;

// The place of the cart bar at the bottom of the narrow new-sale layout. It is empty while the cart has no
// lines and selling is not blocked; otherwise it holds the bar given to it (the article count, the total and
// the charge button). Its height changes over 280 ms (at once under reduced motion).
class CartBarSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResizeMs = 280;

    explicit CartBarSlot(QWidget* parent = nullptr);

    // Puts `bar` in the slot, replacing the one there; the slot takes ownership.
    void setBar(QWidget* bar);
    QWidget* bar() const { return m_bar; }
    // Whether the bar shows; `animate` false jumps.
    void setShown(bool shown, bool animate = true);
    bool isShown() const { return m_shown; }
    AnimatedSize* sizeBox() const { return m_box; }

private:
    QWidget* m_holder;
    AnimatedSize* m_box;
    QPointer<QWidget> m_bar;
    bool m_shown = false;
};

} // namespace verallo
