#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/expenses/data/expense.h"
#include "features/reports/data/period.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class BackendClient;

// How long the expenses read and a save may take.
inline constexpr Millis kExpensesLimit{20000};

// "expenses:<business>:<start>:<end>", the offline copy of a period's expenses.
QString expensesKey(const QString& businessId, const Period& period);

// The rows of table "expenses" of the business dated within the period (its calendar dates, as the table
// holds them), newest date first and, within a date, the one created last first.
QCoro::Task<std::vector<Json>> fetchExpenseRows(BackendClient& client, QString businessId, Period period);
// The same rows read, without an offline copy; errors reach the caller.
QCoro::Task<QList<Expense>> fetchExpenses(BackendClient& client, QString businessId, Period period);

// A period's expenses for the signed-in member: the server's, or while it cannot be reached the last copy of
// that period that read; empty without a membership. A list with a row that does not read fails
// (FormatException) and is not kept.
extern const Family<FutureProvider<QList<Expense>>, Period> expensesProvider;

// What the form saves: a new expense (no id) or the correction of the expense `id`.
struct ExpenseDraft {
    Decimal amount;
    QString category;
    QString currency;
    QDate date;
    QString description;
    std::optional<QString> id;
    QString notes;

    bool operator==(const ExpenseDraft& other) const = default;
};

// The parameters of "save_expense" for `draft`: the description and notes trimmed (blank notes: null), the
// amount as its shortest decimal text, the date as yyyy-MM-dd, a null id for a new expense.
Json saveExpenseParams(const QString& businessId, const ExpenseDraft& draft);

// Saves `draft` with one call of "save_expense" for the signed-in member ("NOT_A_MEMBER" without one);
// any failure, the time-out included, reaches the caller. Nothing is kept on the device.
QCoro::Task<> saveExpense(ProviderContainer& container, ExpenseDraft draft);

// The saves of one form. A new expense carries no key the server could recognise it by, so when the answer
// to a save is lost the expense may be recorded or not: before saving again, the saver reads back the
// business's expenses like the one it sent and, if the earlier save landed, corrects that expense instead of
// recording a second one. To tell the expense it sent from an identical one recorded before, it notes which
// of those were there before its first save.
class ExpenseSaver {
public:
    // Saves `draft` as saveExpense does and gives the id of the expense the save became a correction of,
    // when an earlier save of this form turned out to have landed. Failures reach the caller. The saver may
    // go while a save runs: the save keeps what it needs.
    QCoro::Task<std::optional<QString>> save(ProviderContainer& container, ExpenseDraft draft) {
        return run(m_state, &container, std::move(draft));
    }

    // Whether the last save ended without knowing if it was recorded.
    bool isUncertain() const { return m_state->uncertain.has_value(); }

private:
    struct Attempt {
        ExpenseDraft draft;
        QSet<QString> before;
    };
    struct State {
        std::optional<Attempt> uncertain;
    };
    static QCoro::Task<std::optional<QString>> run(std::shared_ptr<State> state, ProviderContainer* container,
                                                   ExpenseDraft draft);

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace verallo
