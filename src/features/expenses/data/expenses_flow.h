#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/expenses/data/expense.h"
#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace verallo {

// One row of "Cómo se calcula".
struct ProfitRow {
    enum class Tone { Plain, Collected, Pending, Gain, Loss };
    QString label;
    // "Money.cup" of the amount, after "− " on a subtracted amount above 0.
    QString amount;
    QString hint;
    Tone tone = Tone::Plain;
    bool bold = false;

    bool operator==(const ProfitRow& other) const = default;
};

// The result card and its explanation, from a period's report.
struct ProfitResult {
    Decimal net;
    // A net profit of 0 or more.
    bool positive = true;
    QString netText;
    // "Lo que queda después de costos y gastos" or "Este período se gastó más de lo que se ganó".
    QString caption;
    QList<ProfitRow> rows;
    // The net profit against the previous period's, and that period's name.
    std::optional<double> change;
    QString comparedWith;

    bool operator==(const ProfitResult& other) const = default;
};

// The figures of the result card for `report` of `period`, the period being current or not at `now` (a wall
// time of the business clock).
ProfitResult profitResult(const PeriodReport& report, const Period& period, const QDateTime& now);

// One category's CUP total in "Gastos por categoría".
struct CategoryTotal {
    ExpenseCategory category;
    QString amount;

    bool operator==(const CategoryTotal& other) const = default;
};

// One expense in "Todos los gastos".
struct ExpenseLine {
    Expense expense;
    ExpenseCategory category;
    // "3 de mar · Transporte".
    QString caption;
    // "12,50 USD" or "1.500 CUP".
    QString amount;

    bool operator==(const ExpenseLine& other) const = default;
};

// What the list of a period's expenses shows.
struct ExpenseListModel {
    // Only categories of the five with CUP expenses, in their order; empty without CUP expenses.
    QList<CategoryTotal> byCategory;
    QList<ExpenseLine> lines;
    // "Toca un gasto para corregirlo." and, with USD expenses, their total (they do not count in CUP).
    QString footer;

    bool operator==(const ExpenseListModel& other) const = default;
};
ExpenseListModel expenseListModel(const QList<Expense>& expenses);

// The text a block shows when its read failed: a reply that did not read says so (it is not a matter of the
// connection); any other failure gets its friendly text.
QString reportFailureText(std::exception_ptr error);
QString expensesFailureText(std::exception_ptr error);

// The state of the expenses screen: its period (the current month at first), the report and the expenses of
// that period, and what each block shows. Each block keeps its data while it reloads.
class ExpensesFlow : public QObject {
    Q_OBJECT
public:
    enum class Block { Loading, Error, Data };

    explicit ExpensesFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    const Period& period() const { return m_period; }
    void setPeriod(const Period& period);

    Block resultBlock() const;
    // The failure's text while the result block is in error.
    QString resultError() const { return m_resultError; }
    // Present with data.
    const std::optional<ProfitResult>& result() const { return m_result; }
    // The offline banner's saved time and the unsent sales of the period.
    std::optional<QDateTime> savedAt() const;
    int pendingCount() const;

    Block expensesBlock() const;
    QString expensesError() const { return m_expensesError; }
    const ExpenseListModel& expenses() const { return m_list; }

    // The pull: both reads again.
    void refresh();

signals:
    void changed();

private:
    void subscribe();
    void read();

    ProviderContainer& m_container;
    Period m_period;
    AsyncValue<PeriodReport> m_report = AsyncValue<PeriodReport>::loading();
    AsyncValue<QList<Expense>> m_expenseList = AsyncValue<QList<Expense>>::loading();
    std::optional<ProfitResult> m_result;
    QString m_resultError;
    ExpenseListModel m_list;
    QString m_expensesError;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
