#pragma once

#include "app/ui/hub_page.h"
#include "core/state/state.h"

class QStackedWidget;

namespace verallo {

class EmptyState;
class ProviderWatcher;
class SegmentedChoice;
class StockCountHistoryTab;
class StockCountTab;

// The screen of "/inventario/conteo": administrators count the shelves ("Contar") and see past counts
// ("Conteos anteriores"); anybody else is told the count is theirs alone. While the membership loads the
// tabs show (the server refuses a non-administrator anyway).
class StockCountScreen : public HubPage {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    explicit StockCountScreen(ProviderContainer& container, QWidget* parent = nullptr);

    StockCountTab* countTab() const { return m_count; }
    // Only while "Conteos anteriores" is selected; it is made anew each time.
    StockCountHistoryTab* historyTab() const { return m_history; }
    SegmentedChoice* tabs() const { return m_tabs; }
    EmptyState* sellerState() const { return m_seller; }
    void selectTab(int index);

private:
    void refresh();

    ProviderContainer& m_container;
    ProviderWatcher* m_watcher;
    QWidget* m_admin;
    EmptyState* m_seller;
    SegmentedChoice* m_tabs;
    QStackedWidget* m_pages;
    StockCountTab* m_count;
    StockCountHistoryTab* m_history = nullptr;
};

// The screen the route table shows for "/inventario/conteo".
QWidget* makeStockCountScreen(ProviderContainer& container);

} // namespace verallo
