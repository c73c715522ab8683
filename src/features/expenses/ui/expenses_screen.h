#pragma once

#include "features/expenses/data/expenses_flow.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace verallo {

class ChangeBadge;
class EmptyState;
class ExpenseListView;
class GroupedSection;
class IconButton;
class KeyButton;
class OfflineBanner;
class PeriodSelector;
class ResultCard;
class ScreenIntro;
class TextBlock;
class VeralloLoader;

// "Gastos y ganancias", the "Ganancias" tab of "Mis números": for the chosen period (the current month at
// first) the estimated net profit after costs and expenses and how it adds up, compared with the previous
// period, and the period's expenses, each of which can be corrected; "Registrar gasto" adds one. It has no
// bar of its own (the tabs' screen has it). F5 or "Actualizar" reads both again.
class ExpensesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ExpensesFlow* flow() const { return m_flow; }
    ScreenIntro* intro() const { return m_intro; }
    PeriodSelector* selector() const { return m_selector; }
    IconButton* refreshButton() const { return m_refresh; }
    KeyButton* addButton() const { return m_add; }
    // Those of the result block that are shown now; null otherwise.
    VeralloLoader* loader() const;
    EmptyState* resultError() const;
    OfflineBanner* offlineBanner() const { return m_banner; }
    ResultCard* resultCard() const { return m_card; }
    GroupedSection* profitSection() const { return m_section; }
    ChangeBadge* changeBadge() const { return m_badge; }
    // The expenses block: its failure text, or the list.
    TextBlock* expensesError() const;
    ExpenseListView* expenseList() const { return m_list; }

    // Opens the form for `expense` (none: a new one); once saved, both reads follow and a message says so.
    QCoro::Task<> edit(std::optional<Expense> expense);

private:
    void refresh();
    void showResult();
    void showExpenses();

    ExpensesFlow* m_flow;
    QWidget* m_body = nullptr;
    ScreenIntro* m_intro;
    PeriodSelector* m_selector;
    IconButton* m_refresh;
    KeyButton* m_add;
    QWidget* m_resultBox;
    VeralloLoader* m_loader;
    EmptyState* m_error;
    QWidget* m_resultContent;
    OfflineBanner* m_banner;
    ResultCard* m_card = nullptr;
    GroupedSection* m_section = nullptr;
    ChangeBadge* m_badge = nullptr;
    std::optional<ProfitResult> m_shownResult;
    QWidget* m_expensesBox;
    TextBlock* m_expensesError;
    ExpenseListView* m_list = nullptr;
    std::optional<ExpenseListModel> m_shownList;
};

} // namespace verallo
