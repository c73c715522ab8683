/*
 * Shows one of two layouts by the current width, deciding again on each resize and acting only
 * when the choice changes.
 */
#include "app/ui/width_switch.h"

namespace verallo {

WidthSwitch::WidthSwitch(QWidget* narrow, QWidget* wide, int wideFrom,
                         std::function<QWidget*(QWidget*)> focusOf, std::function<void(QWidget*)> onShown,
                         QWidget* parent)
    : QStackedWidget(parent), m_narrow(narrow), m_wide(wide), m_wideFrom(wideFrom),
      m_focusOf(std::move(focusOf)), m_onShown(std::move(onShown)) {
    addWidget(narrow);
    addWidget(wide);
    setCurrentWidget(narrow);
    choose();
}

void WidthSwitch::resizeEvent(QResizeEvent* event) {
    QStackedWidget::resizeEvent(event);
    choose();
}

void WidthSwitch::choose() {
    QWidget* wanted = width() >= m_wideFrom ? m_wide : m_narrow;
    if (currentWidget() == wanted)
        return;
    // Read before the switch, because hiding the old layout moves the focus. The callback runs
    // before focusOf, so the target is looked up in an updated layout.
    const bool focused = currentWidget() && currentWidget()->isAncestorOf(focusWidget());
    setCurrentWidget(wanted);
    if (m_onShown)
        m_onShown(wanted);
    if (focused && m_focusOf)
        if (QWidget* target = m_focusOf(wanted))
            target->setFocus();
}

} // namespace verallo
