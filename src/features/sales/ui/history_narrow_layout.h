#pragma once

#include "features/sales/ui/history_layout.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace verallo {

class ChoiceChip;
class EmptyState;
class FilterDrawer;
class HistoryActions;
class HistoryFlow;
class IconButton;
class KeyCard;
class OfflineBanner;
class ScreenIntro;
class SaleTile;
class SearchField;

// The history below 760 px: the bar "Historial de ventas" with "Actualizar", the sale-number search, the
// filter panel with the range chips and, for administrators, the seller chip, and then the skeleton while
// the first read runs, or the list: the screen's intro, the unsent sales' notice, and the sales (the offline
// banner, the total and count, the day headers and one tile per sale, a page at a time), an empty state or
// the read's error. Scrolling up at the top of the list reads again. Built once; the flow's signals bring it
// up to date in place.
class HistoryNarrowLayout : public HistoryLayout {
    Q_OBJECT
public:
    HistoryNarrowLayout(HistoryFlow* flow, HistoryActions* actions, QWidget* parent = nullptr);

    SearchField* searchField() const { return m_search; }
    IconButton* refreshButton() const { return m_refresh; }
    FilterDrawer* filters() const { return m_filters; }
    // The chip labelled `label` when it was made; null when there is none.
    ChoiceChip* chip(const QString& label) const;
    ChoiceChip* sellerChip() const { return m_sellerChip; }
    ScreenIntro* intro() const { return m_intro; }
    KeyCard* unsentCard() const { return m_unsent; }
    QString unsentText() const;
    OfflineBanner* banner() const { return m_banner; }
    QString totalText() const;
    QString countText() const;
    // The list's entries in order: day headers as their labels, sales as their tiles.
    QStringList dayHeaders() const;
    QList<SaleTile*> tiles() const;
    QScrollArea* scroll() const { return m_scroll; }
    bool isShowingSkeleton() const;

    // Brings everything up to date with the flow (also when this layout comes back on screen).
    void refresh() override;

private:
    void syncChips();
    void syncEntries();
    void syncState();
    void loadMoreIfNear();

    HistoryActions* m_actions;
    SearchField* m_search;
    IconButton* m_refresh;
    FilterDrawer* m_filters;
    QList<ChoiceChip*> m_rangeChips;
    ChoiceChip* m_sellerChip;
    QStackedWidget* m_stack;
    QWidget* m_skeleton;
    QScrollArea* m_scroll;
    ScreenIntro* m_intro;
    KeyCard* m_unsent;
    QLabel* m_unsentTitle;
    OfflineBanner* m_banner;
    QWidget* m_summary;
    QLabel* m_total;
    QLabel* m_count;
    QWidget* m_entries;
    QVBoxLayout* m_entriesLayout;
    QVBoxLayout* m_stateLayout;
    std::map<QString, QWidget*> m_entryWidgets;
    std::map<QWidget*, SaleTile*> m_tileOf;
};

} // namespace verallo
