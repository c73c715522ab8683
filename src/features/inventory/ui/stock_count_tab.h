#pragma once

#include "core/state/state.h"
#include "features/inventory/data/stock_count_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class AnimatedValueText;
class ChoiceChip;
class EmptyState;
class FilterDrawer;
class IconButton;
class KeyButton;
class KeyCard;
class ProviderWatcher;
class RowsAsReached;
class SearchField;
class StockCountProgressBar;

// The "Contar" tab of the stock count: the products to count, searched and filtered by category, with the
// count of each, the progress and the way to the review and the apply. The draft is kept on the device.
class StockCountTab : public QWidget {
    Q_OBJECT
public:
    explicit StockCountTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~StockCountTab() override;

    StockCountFlow& flow() { return *m_flow; }
    SearchField* searchField() const { return m_search; }
    QCheckBox* expectedSwitch() const { return m_showExpected; }
    KeyButton* reviewButton() const { return m_review; }
    AnimatedValueText* progressText() const { return m_progressText; }
    // The product rows shown, in order: the first ones of the products that match, more as the list is
    // scrolled (or tabbed) towards its end.
    QList<KeyCard*> rows() const;
    // How many products match the search and the category, shown or not yet.
    qsizetype matchingCount() const;
    // The subtitle shown under the row of `productId` (empty when not listed).
    QString subtitleOf(const QString& productId) const;
    bool isLoaded() const { return m_flow->draft().has_value(); }

    // The count dialog of a product; the scan; the review and apply. Each guards the tab's life itself.
    QCoro::Task<> ask(Product product);
    QCoro::Task<> scan();
    QCoro::Task<> reviewAndApply();

private:
    struct Row;
    void refresh();
    void syncCategories();
    void syncRows();
    QString subtitle(const Product& product) const;
    QCoro::Task<> load();

    ProviderContainer& m_container;
    std::unique_ptr<StockCountFlow> m_flow;
    ProviderWatcher* m_watcher;
    QString m_searchText;
    std::optional<QString> m_category;
    QStackedWidget* m_stack;
    SearchField* m_search;
    IconButton* m_scan;
    QWidget* m_drawerHolder;
    FilterDrawer* m_drawer = nullptr;
    QWidget* m_chipsBox = nullptr;
    QList<ChoiceChip*> m_chips;
    QStringList m_chipIds;
    QCheckBox* m_showExpected;
    QWidget* m_rowsBox;
    std::vector<std::unique_ptr<Row>> m_rows;
    // Rows are made only as far as they are reached: a shop with thousands of products opens its count at
    // once, and a screen reader is not handed thousands of objects nobody sees.
    RowsAsReached* m_reach = nullptr;
    EmptyState* m_empty;
    AnimatedValueText* m_progressText;
    StockCountProgressBar* m_progress;
    KeyButton* m_review;
};

} // namespace verallo
