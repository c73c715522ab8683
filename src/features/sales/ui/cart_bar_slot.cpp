/*
 * Keeps the bar in a holder inside an AnimatedSize box, so that showing and hiding work on the box
 * and the bar itself stays in place.
 */
#include "features/sales/ui/cart_bar_slot.h"

#include "app/ui/animated_size.h"
#include "app/ui/reduced_motion.h"

#include <QVBoxLayout>

namespace verallo {

CartBarSlot::CartBarSlot(QWidget* parent) : QWidget(parent), m_holder(new QWidget) {
    setObjectName(QStringLiteral("cartBarSlot"));
    auto* holder = new QVBoxLayout(m_holder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    m_box = new AnimatedSize(m_holder, kResizeMs, QEasingCurve(QEasingCurve::OutCubic));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The bar in place is deleted first, so `bar` must be a different widget; null leaves the slot
// empty.
void CartBarSlot::setBar(QWidget* bar) {
    delete m_bar.data();
    m_bar = bar;
    if (bar)
        m_holder->layout()->addWidget(bar);
    m_box->refresh(false);
}

void CartBarSlot::setShown(bool shown, bool animate) {
    m_shown = shown;
    // Read again at each change, so a new reduced-motion setting applies from the next one.
    m_box->setDuration(motionDur(kResizeMs));
    m_box->setOpen(shown, animate);
}

} // namespace verallo
