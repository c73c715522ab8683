#include "features/sales/ui/history_screen.h"

#include "app/ui/search_field.h"
#include "features/sales/ui/history_actions.h"
#include "features/sales/ui/history_narrow_layout.h"
#include "features/sales/ui/history_wide_layout.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

HistoryScreen::HistoryScreen(ProviderContainer& container, std::optional<QString> seller,
                             std::optional<QDate> from, std::optional<QDate> to, HistoryNavigation navigation,
                             QWidget* parent)
    : QWidget(parent),
      m_flow(new HistoryFlow(container, std::move(seller), from, to, std::move(navigation), this)),
      m_actions(new HistoryActions(m_flow, this)), m_stack(new QStackedWidget) {
    setObjectName(QStringLiteral("historyScreen"));
    m_narrow = new HistoryNarrowLayout(m_flow, m_actions);
    m_wide = new HistoryWideLayout(m_flow, m_actions);
    m_stack->addWidget(m_narrow);
    m_stack->addWidget(m_wide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    chooseLayout();
}

HistoryScreen::~HistoryScreen() = default;

bool HistoryScreen::isWide() const {
    return m_stack->currentWidget() == m_wide;
}

void HistoryScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseLayout();
}

void HistoryScreen::chooseLayout() {
    QWidget* wanted = width() >= kWideFrom ? static_cast<QWidget*>(m_wide) : m_narrow;
    if (m_stack->currentWidget() == wanted)
        return;
    const bool searching = m_stack->currentWidget() && m_stack->currentWidget()->isAncestorOf(focusWidget());
    m_stack->setCurrentWidget(wanted);
    if (wanted == m_wide) {
        m_wide->refresh();
        if (searching)
            m_wide->searchField()->setFocus();
    } else {
        m_narrow->refresh();
        if (searching)
            m_narrow->searchField()->setFocus();
    }
}

QWidget* makeHistoryScreen(ProviderContainer& container) {
    return new HistoryScreen(container);
}

} // namespace verallo
