/*
 * Switches one page between two bodies: a notice for members who are not administrators, and a
 * pair of tabs for everybody else. A watcher on the membership calls refresh, which only changes
 * which body is visible. The counting tab lives as long as the screen, so its search and switches
 * survive a change of tab, while the history tab is created and destroyed by selectTab.
 */
#include "features/inventory/ui/stock_count_screen.h"

#include "app/state/provider_watcher.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/segmented_choice.h"
#include "app/ui/vr_page.h"
#include "core/providers.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/inventory/ui/stock_count_history_tab.h"
#include "features/inventory/ui/stock_count_icons.h"
#include "features/inventory/ui/stock_count_tab.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace verallo {

namespace {

const QString kTitle = QStringLiteral("Conteo físico");

} // namespace

StockCountScreen::StockCountScreen(ProviderContainer& container, QWidget* parent)
    : HubPage(container, {.title = kTitle}, parent), m_container(container),
      m_watcher(new ProviderWatcher(container, this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("stockCountScreen"));
    m_seller = new EmptyState(stock_count_icons::lock,
                              QStringLiteral("Solo el administrador puede hacer un conteo físico."));
    m_seller->setObjectName(QStringLiteral("sellerState"));

    m_admin = new QWidget;
    auto* column = new QVBoxLayout(m_admin);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_tabs = new SegmentedChoice({QStringLiteral("Contar"), QStringLiteral("Conteos anteriores")});
    m_tabs->setObjectName(QStringLiteral("countTabs"));
    m_tabs->setSelected(0);
    connect(m_tabs, &SegmentedChoice::chosen, this, [this](int index) { selectTab(index); });
    auto* tabsBox = new QWidget;
    auto* tabsRow = new QVBoxLayout(tabsBox);
    tabsRow->setContentsMargins(16, 4, 16, 0);
    tabsRow->addWidget(m_tabs);
    column->addWidget(tabsBox);
    m_pages = new QStackedWidget;
    m_count = new StockCountTab(container);
    m_pages->addWidget(m_count);
    column->addWidget(m_pages, 1);

    addBody(new VrColumn(m_admin, kColumnWidth));
    addBody(m_seller);
    // Comes last because refresh reaches for the parent that the column gives m_admin; before that
    // m_admin has no parent at all.
    refresh();
}

void StockCountScreen::selectTab(int index) {
    // The call may come from the control itself or from other code, so the control is only touched
    // when it doesn't agree yet.
    if (m_tabs->selected() != index)
        m_tabs->setSelected(index);
    // Choosing the history again while it is open keeps the existing tab and reads nothing new.
    if (index == 1 && !m_history) {
        // Each showing reads the history afresh, even while the last one's value is still held.
        m_container.invalidate(stockCountHistoryProvider);
        m_history = new StockCountHistoryTab(m_container);
        m_pages->addWidget(m_history);
    }
    if (index == 1) {
        m_pages->setCurrentWidget(m_history);
        return;
    }
    // The count becomes the current page before the history is removed, so the stack never has to
    // pick a page itself. removeWidget only takes the page out of the stack, hence the delete, and
    // the null pointer is what makes the next selection build a new tab.
    m_pages->setCurrentWidget(m_count);
    // The history is read again when it is shown next.
    if (m_history) {
        m_pages->removeWidget(m_history);
        delete m_history;
        m_history = nullptr;
    }
}

void StockCountScreen::refresh() {
    // A membership that is still loading, failed without a value or is absent ends as nullopt
    // here, and nullopt counts as "not a seller".
    const std::optional<Membership> membership =
        m_watcher->watch(membershipProvider).valueOrNull().value_or(std::nullopt);
    const bool seller = membership && !membership->isAdmin();
    m_seller->setVisible(seller);
    m_admin->parentWidget()->setVisible(!seller);
}

QWidget* makeStockCountScreen(ProviderContainer& container) {
    return new StockCountScreen(container);
}

} // namespace verallo
