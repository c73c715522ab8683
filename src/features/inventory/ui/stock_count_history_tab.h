#pragma once

#include "core/state/state.h"
#include "features/inventory/data/stock_count_repository.h"

#include <QList>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class KeyCard;
class ProviderWatcher;

// The line of an item of a past count: name + ": esperado " + expected + ", contado " + counted + " (" + sign
// + diff + ")".
QString stockCountHistoryLine(const StockCountHistoryItem& item);
// The subtitle of a past count: adjusted + " ajustes · faltante " + shortage + " · sobrante " + surplus.
QString stockCountHistorySubtitle(const StockCountHistoryEntry& entry);

// The "Conteos anteriores" tab: the past counts read from the server, each opening to the products it
// changed. Online only; it reads the history again each time it is built.
class StockCountHistoryTab : public QWidget {
    Q_OBJECT
public:
    explicit StockCountHistoryTab(ProviderContainer& container, QWidget* parent = nullptr);

    // The count rows shown, in the server's order.
    QList<KeyCard*> rows() const { return m_cards; }
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* errorState() const { return m_error; }
    // Opens or closes the details of row `index`.
    void toggle(int index);
    bool isOpen(int index) const;

private:
    void refresh();
    void rebuild(const QList<StockCountHistoryEntry>& entries);

    ProviderContainer& m_container;
    ProviderWatcher* m_watcher;
    QStackedWidget* m_stack;
    EmptyState* m_empty;
    EmptyState* m_error;
    QWidget* m_listBox;
    QVBoxLayout* m_list;
    QList<KeyCard*> m_cards;
    QList<QWidget*> m_details;
    std::optional<QList<StockCountHistoryEntry>> m_shown;
};

} // namespace verallo
