/*
 * Pairs a tab bar with a stack of empty slots and fills a slot when its tab is first revealed. A
 * tab, its slot and its entry in m_made share one index. Both a change of tab and showTab() end in
 * reveal(), which makes the page if needed and brings its slot to the front.
 */
#include "app/ui/lazy_tabs.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace verallo {

LazyTabs::LazyTabs(const QStringList& labels, const QStringList& pageNames, const QString& accessibleName,
                   MakePage makePage, QWidget* parent)
    : QWidget(parent), m_pageNames(pageNames), m_makePage(std::move(makePage)), m_tabs(new QTabBar),
      m_stack(new QStackedWidget) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setAccessibleName(accessibleName);
    for (const QString& label : labels) {
        m_tabs->addTab(label);
        m_made << nullptr;
        // Each page sits in a slot of its own, so the stack's order stays the tabs' whichever is made first.
        auto* slot = new QWidget;
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_stack->addWidget(slot);
    }
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    column->addWidget(m_stack, 1);
    // Connected after the tabs are added: the first tab added becomes current and emits
    // currentChanged, which would make its page during construction. Page 0 is therefore made by a
    // later call such as showTab(0).
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { reveal(index); });
}

int LazyTabs::currentIndex() const {
    return m_tabs->currentIndex();
}

void LazyTabs::showTab(int index) {
    if (index < 0 || index >= m_made.size())
        return;
    // The bar emits nothing when the tab is already current, as tab 0 is at the start, so that
    // case calls reveal() directly.
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index); // reveals through currentChanged
    else
        reveal(index);
}

void LazyTabs::reveal(int index) {
    // The bar reports -1 when it has no current tab.
    if (index < 0 || index >= m_made.size())
        return;
    QWidget* slot = m_stack->widget(index);
    if (!m_made[index]) {
        // The maker must return a widget, as its name is read at once; the slot's layout then
        // becomes responsible for placing it.
        QWidget* made = m_makePage(index);
        if (made->objectName().isEmpty())
            made->setObjectName(QStringLiteral("tab:") + m_pageNames.value(index));
        m_made[index] = made;
        slot->layout()->addWidget(made);
    }
    m_stack->setCurrentWidget(slot);
}

} // namespace verallo
