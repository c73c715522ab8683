#pragma once

#include "features/sales/ui/history_layout.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class EmptyState;
class HistoryActions;
class HistoryFlow;
class IconButton;
class KeyCard;
class OfflineBanner;
class SaleDetail;
class SaleTable;
class SearchField;
class VrHeader;
class VrPill;

// The history from 760 px: the header "Mis ventas" with the range's total and count, the unsent sales'
// button and "Actualizar"; a row with the sale-number search, the range pills and, for administrators, the
// seller pill; then the skeleton while the first read runs, or the table of sales beside the detail of the
// selected one (the offline banner above them), an empty state or the read's error.
class HistoryWideLayout : public HistoryLayout {
    Q_OBJECT
public:
    // The search field's width at the normal text size; it grows with the text scale.
    static constexpr int kSearchWidth = 240;
    static constexpr int kDetailWidth = 310;

    HistoryWideLayout(HistoryFlow* flow, HistoryActions* actions, QWidget* parent = nullptr);

    VrHeader* header() const { return m_header; }
    KeyCard* unsentButton() const { return m_unsent; }
    QString unsentText() const;
    IconButton* refreshButton() const { return m_refresh; }
    SearchField* searchField() const { return m_search; }
    // The range pill at `index` (the order of the ranges) and the seller pill.
    VrPill* rangePill(int index) const { return m_rangePills.value(index); }
    VrPill* sellerPill() const { return m_sellerPill; }
    OfflineBanner* banner() const { return m_banner; }
    SaleTable* table() const { return m_table; }
    SaleDetail* detail() const { return m_detail; }
    bool isShowingSkeleton() const;

    // Brings everything up to date with the flow (also when this layout comes back on screen).
    void refresh() override;

private:
    void syncState();

    VrHeader* m_header;
    KeyCard* m_unsent;
    QLabel* m_unsentLabel;
    IconButton* m_refresh;
    SearchField* m_search;
    QList<VrPill*> m_rangePills;
    VrPill* m_sellerPill;
    QStackedWidget* m_stack;
    QWidget* m_skeleton;
    QWidget* m_rows;
    OfflineBanner* m_banner;
    SaleTable* m_table;
    KeyCard* m_detailCard;
    SaleDetail* m_detail;
    QWidget* m_statePage;
    QVBoxLayout* m_stateLayout;
};

} // namespace verallo
