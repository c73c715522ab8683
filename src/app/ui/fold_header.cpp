/*
 * Turns mouse, keyboard and screen reader presses on a folding header into one callback, and draws
 * the chevron that goes with it. The three ways in meet in accessibleNodePress. The header keeps
 * only its pressed and keyboard focus flags for painting; the callback does the folding, and its
 * owner reports the result through setExpanded.
 */
#include "app/ui/fold_header.h"

#include "app/theme/app_colors.h"
#include "app/theme/focus_ring.h"
#include "app/theme/fonts.h"
#include "app/theme/painting.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace verallo {

FoldHeader::FoldHeader(qreal radius, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_onTap(std::move(onTap)) {
    installKitAccessibility();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

bool FoldHeader::accessibleNodePress() {
    // The local copy keeps the function alive even if the callback destroys this header. For the
    // same reason no member is used after the call, here or in the event handlers that end with
    // it. The callback must not be empty, since calling an empty std::function throws.
    auto tap = m_onTap;
    tap();
    return true;
}

void FoldHeader::paintEvent(QPaintEvent*) {
    if (!m_pressed && !m_keyboardFocus)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(AppColors::label(), 0.08));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    if (m_keyboardFocus)
        paintFocusRing(painter, QRectF(rect()), {m_radius, m_radius, m_radius, m_radius});
}

void FoldHeader::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void FoldHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    update();
    // Letting go outside the header clears the highlight without a tap, so a press can be called
    // off by dragging away.
    if (rect().contains(event->position().toPoint()))
        accessibleNodePress();
}

void FoldHeader::keyPressEvent(QKeyEvent* event) {
    if (isPressKey(*event)) {
        accessibleNodePress();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FoldHeader::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Only a keyboard user needs to see where the focus went: whoever clicked knows. The focus a page puts
    // back on the row that opened it, after a way back, is the keyboard user's too.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    update();
}

void FoldHeader::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

Chevron::Chevron(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    // Clicks pass through to the widget underneath, so the chevron does not block the header it
    // sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Chevron::setTurns(qreal turns) {
    m_turns = turns;
    update();
}

void Chevron::setUp(bool up) {
    // Half a turn is 180 degrees, which points the down glyph up.
    setTurns(up ? 0.5 : 0);
}

void Chevron::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the centre first, so the glyph turns in place; the text rectangle below
    // is centred on that origin.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(360 * m_turns);
    painter.setPen(AppColors::secondaryLabel());
    painter.setFont(VrIcons::font(m_size));
    painter.drawText(QRectF(-width() / 2.0, -height() / 2.0, width(), height()), Qt::AlignCenter,
                     VrIcons::chevronDown.text());
}

} // namespace verallo
