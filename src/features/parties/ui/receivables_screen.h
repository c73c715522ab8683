#pragma once

#include "core/state/state.h"
#include "features/parties/data/receivables_flow.h"
#include "features/parties/ui/receivable_card.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace verallo {

class EmptyState;
class AnimatedValueText;
class KeyCard;
class ReceivableCard;
class ScreenIntro;
class TextBlock;
class VrHeader;
class VrRowList;
class VrTableCard;
class VrTableRow;

// The screen of "/mas/por-cobrar": the credit sales still to collect, oldest first, with the total owed.
// Each can be collected (with a moment to undo), given a customer or reminded. Below 760 px a list of cards
// under a notice with the total; from 760 px a header and a table.
class ReceivablesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;
    // The table's rows are made as the user scrolls down, this many at a time.
    static constexpr int kRowBatch = 60;

    explicit ReceivablesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ReceivablesFlow* flow() const { return m_flow; }
    bool isWide() const;
    ScreenIntro* intro() const { return m_intro; }
    KeyCard* totalCard() const { return m_totalCard; }
    AnimatedValueText* totalLine() const { return m_total; }
    TextBlock* countLine() const { return m_count; }
    QList<ReceivableCard*> cards() const;
    EmptyState* narrowError() const { return m_narrowError; }
    EmptyState* narrowEmpty() const { return m_narrowEmpty; }
    VrHeader* header() const { return m_header; }
    VrTableCard* table() const { return m_table; }
    QList<VrTableRow*> tableRows() const;
    EmptyState* wideError() const { return m_wideError; }
    EmptyState* wideEmpty() const { return m_wideEmpty; }

    // The row actions, also reachable from the tests.
    QCoro::Task<> collect(QString saleId);
    QCoro::Task<> assign(QString saleId);
    void remind(const QString& saleId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildNarrow();
    void buildWide();
    void refresh();
    // Shows the rows as cards: at least a batch, a batch more when `grow`.
    void syncCards(bool grow = false);
    ReceivableActions rowActions();
    void syncTable();
    void growTable();
    QCoro::Task<> undo(CollectOutcome collected);

    ReceivablesFlow* m_flow;
    QStackedWidget* m_layouts;
    // Narrow
    QWidget* m_narrow;
    QWidget* m_skeleton;
    EmptyState* m_narrowError;
    ScreenIntro* m_intro;
    EmptyState* m_narrowEmpty;
    KeyCard* m_totalCard;
    AnimatedValueText* m_total;
    TextBlock* m_count;
    QWidget* m_cardsBox;
    QList<ReceivableCard*> m_cards;
    qsizetype m_cardsShown = 0;
    // Wide
    QWidget* m_wide;
    VrHeader* m_header;
    QStackedWidget* m_wideContent;
    QWidget* m_wideSkeleton;
    EmptyState* m_wideError;
    EmptyState* m_wideEmpty;
    VrTableCard* m_table;
    VrRowList* m_rows;
    QList<ReceivableRow> m_tableShown;
};

// The screen the route table shows for "/mas/por-cobrar".
QWidget* makeReceivablesScreen(ProviderContainer& container);

} // namespace verallo
