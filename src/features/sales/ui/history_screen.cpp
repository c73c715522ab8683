/*
 * Builds the history screen around one flow and one actions object, both owned by the screen and
 * shared by two layouts. Both layouts are made at once and WidthSwitch shows one of them; the
 * range, search and selection live in the flow, so switching layouts loses none of them.
 */
#include "features/sales/ui/history_screen.h"

#include "app/ui/search_field.h"
#include "app/ui/width_switch.h"
#include "features/sales/ui/history_actions.h"
#include "features/sales/ui/history_narrow_layout.h"
#include "features/sales/ui/history_wide_layout.h"

#include <QVBoxLayout>

namespace verallo {

// m_flow has to stay declared before m_actions, which is built from it: members are initialised in
// declaration order, whatever the order written here.
HistoryScreen::HistoryScreen(ProviderContainer& container, std::optional<QString> seller,
                             std::optional<QDate> from, std::optional<QDate> to, HistoryNavigation navigation,
                             QWidget* parent)
    : QWidget(parent),
      m_flow(new HistoryFlow(container, std::move(seller), from, to, std::move(navigation), this)),
      m_actions(new HistoryActions(m_flow, this)) {
    setObjectName(QStringLiteral("historyScreen"));
    m_narrow = new HistoryNarrowLayout(m_flow, m_actions);
    m_wide = new HistoryWideLayout(m_flow, m_actions);
    // Each layout brings itself up to date when it is shown.
    m_stack = new WidthSwitch(m_narrow, m_wide, kWideFrom, [this](QWidget* layout) -> QWidget* {
        return layout == m_wide ? static_cast<QWidget*>(m_wide->searchField()) : m_narrow->searchField();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
}

HistoryScreen::~HistoryScreen() = default;

bool HistoryScreen::isWide() const {
    return m_stack->isWide();
}

QWidget* makeHistoryScreen(ProviderContainer& container) {
    return new HistoryScreen(container);
}

} // namespace verallo
