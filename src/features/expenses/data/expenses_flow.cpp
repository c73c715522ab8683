/*
 * Turns a period's report and expenses into the rows and texts of the expenses screen, and keeps
 * them in step with their providers. ExpensesFlow listens to both providers for one period; a new
 * value replaces m_report or m_expenseList, and read() then rebuilds the derived members from
 * those two and emits changed(). The free functions keep no state and work only from what they are
 * given. A change of period has to go through subscribe(), or the members would go on describing
 * the old one.
 */
#include "features/expenses/data/expenses_flow.h"

#include "app/errors/friendly_error.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/time/business_time.h"
#include "core/time/spanish_dates.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/reports/data/report_providers.h"

#include <map>

namespace verallo {

namespace {

const QString kSubtracted = QStringLiteral("\u2212 ");

// The sign depends on the amount: a cost of 0 is written without it, so no row reads as "minus
// zero".
QString subtracted(const Decimal& amount) {
    return (amount > Decimal(0) ? kSubtracted : QString()) + Money::cup(amount);
}

// "3 de mar": the pattern "d 'de' MMM".
QString dayAndShortMonth(const QDate& day) {
    return QString::number(day.day()) + QStringLiteral(" de ") + spanishShortMonthName(day.month());
}

// Rethrowing is how the type behind an exception_ptr is found out. `error` must not be null, since
// rethrowing a null pointer is undefined.
bool isFormatError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const FormatException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

ProfitResult profitResult(const PeriodReport& report, const Period& period, const QDateTime& now) {
    const ReportTotals& totals = report.current;
    ProfitResult result;
    // A report without a net profit counts as 0, and 0 is positive: such a period gets the gain
    // tone and the "Lo que queda" caption.
    result.net = totals.netProfit().value_or(Decimal(0));
    result.positive = result.net >= Decimal(0);
    result.netText = Money::cup(result.net);
    result.caption = result.positive ? QStringLiteral("Lo que queda después de costos y gastos")
                                     : QStringLiteral("Este período se gastó más de lo que se ganó");
    result.rows.append({QStringLiteral("Ventas"), Money::cup(totals.revenue()),
                        QString::number(totals.salesCount()) + QStringLiteral(" ventas")});
    result.rows.append(
        {QStringLiteral("   Cobrado"), Money::cup(totals.collected()), {}, ProfitRow::Tone::Collected});
    // This row is the only conditional one: the list has six rows without pending money and seven
    // with it, so the rows after it have no fixed index.
    if (totals.pending() > Decimal(0))
        result.rows.append({QStringLiteral("   Pendiente de cobro"), Money::cup(totals.pending()),
                            QStringLiteral("Aún no es dinero recibido"), ProfitRow::Tone::Pending});
    result.rows.append({QStringLiteral("Costo de los productos"),
                        subtracted(totals.cost().value_or(Decimal(0))),
                        QStringLiteral("Con el costo de cada día de venta")});
    result.rows.append({QStringLiteral("Ganancia bruta"),
                        Money::cup(totals.grossProfit().value_or(Decimal(0))),
                        {},
                        ProfitRow::Tone::Plain,
                        true});
    result.rows.append({QStringLiteral("Gastos"), subtracted(totals.expenses().value_or(Decimal(0))),
                        QStringLiteral("Registrados en CUP en este período")});
    result.rows.append({QStringLiteral("Ganancia neta"),
                        result.netText,
                        {},
                        result.positive ? ProfitRow::Tone::Gain : ProfitRow::Tone::Loss,
                        true});
    // The card's own net, already defaulted to 0, is compared, and a previous period without a net
    // profit counts as 0 too.
    result.change = changeRatio(result.net, report.previous.netProfit().value_or(Decimal(0)));
    result.comparedWith = period.previousNameAt(now);
    return result;
}

// Goes through the list once, filling the lines and both sums together. For 1500 CUP and 500 CUP
// in one category plus 20 USD it gives three lines, one category total of 2000 CUP and a footer
// naming 20 USD.
ExpenseListModel expenseListModel(const QList<Expense>& expenses) {
    ExpenseListModel model;
    std::map<QString, Decimal> cupByCategory;
    Decimal usdTotal;
    for (const Expense& expense : expenses) {
        const ExpenseCategory& category = ExpenseCategory::of(expense.category);
        const bool cup = expense.currency == QLatin1String("CUP");
        // An amount in neither USD nor CUP enters no sum, yet still gets its line below.
        if (expense.isUsd())
            usdTotal += expense.amount;
        else if (cup)
            // Summed under the category the row shows, so an unknown text adds to "Otros" as it reads.
            cupByCategory[category.id] += expense.amount;
        // An amount in any currency but CUP names its own code rather than passing for pesos.
        model.lines.append({expense, category,
                            dayAndShortMonth(expense.date) + QStringLiteral(" · ") + category.label,
                            cup ? Money::cup(expense.amount)
                                : Money::amount(expense.amount) + QLatin1Char(' ') + expense.currency});
    }
    // The map is sorted by id, so the walk goes over all() to keep the categories' own order. A
    // category without CUP expenses has no entry and is left out.
    for (const ExpenseCategory& category : ExpenseCategory::all())
        if (const auto found = cupByCategory.find(category.id); found != cupByCategory.end())
            model.byCategory.append({category, Money::cup(found->second)});
    model.footer = QStringLiteral("Toca un gasto para corregirlo.");
    if (usdTotal > Decimal(0))
        model.footer += QStringLiteral("\nGastos en USD: ") + Money::usd(usdTotal) +
                        QStringLiteral(" (no se restan de la ganancia en CUP).");
    return model;
}

QString reportFailureText(std::exception_ptr error) {
    if (isFormatError(error))
        return QStringLiteral("No pude leer las cifras de este período. Prueba de nuevo en un rato.");
    return friendlyError(error);
}

QString expensesFailureText(std::exception_ptr error) {
    if (isFormatError(error))
        return QStringLiteral("No pude leer los gastos de este período. Prueba de nuevo en un rato.");
    return friendlyError(error);
}

// subscribe() emits changed() before a caller can have connected to it, so the creator has to read
// the getters once itself.
ExpensesFlow::ExpensesFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_period(Period::month(businessNow().date())) {
    subscribe();
}

// The same period again does nothing, not even emit changed(); refresh() is the way to read it
// anew.
void ExpensesFlow::setPeriod(const Period& period) {
    if (period == m_period)
        return;
    m_period = period;
    subscribe();
}

void ExpensesFlow::subscribe() {
    // The old subscriptions go first, so that a late value of the former period cannot overwrite
    // the members of the new one.
    m_subscriptions.clear();
    m_subscriptions.push_back(m_container.listen(reportProvider(m_period), [this](const auto& next) {
        m_report = next;
        read();
    }));
    m_subscriptions.push_back(m_container.listen(expensesProvider(m_period), [this](const auto& next) {
        m_expenseList = next;
        read();
    }));
    // Both members still hold the former period's values here. They are replaced together before
    // read(), so the report and the list it works from belong to the same period.
    m_report = m_container.read(reportProvider(m_period));
    m_expenseList = m_container.read(expensesProvider(m_period));
    read();
}

// Rebuilds both blocks whichever value arrived. Each result and error text is cleared first,
// because the loading branch sets nothing: without the clearing, an old error could stay beside
// new data. The clock is read on each rebuild, so the name of the compared period is as of the
// last value received.
void ExpensesFlow::read() {
    m_result.reset();
    m_resultError.clear();
    m_report.when(
        [this](const PeriodReport& report) { m_result = profitResult(report, m_period, businessNow()); },
        [] {}, [this](std::exception_ptr error) { m_resultError = reportFailureText(error); });
    m_list = {};
    m_expensesError.clear();
    m_expenseList.when([this](const QList<Expense>& list) { m_list = expenseListModel(list); }, [] {},
                       [this](std::exception_ptr error) { m_expensesError = expensesFailureText(error); });
    emit changed();
}

ExpensesFlow::Block ExpensesFlow::resultBlock() const {
    return m_report.when([](const PeriodReport&) { return Block::Data; }, [] { return Block::Loading; },
                         [](std::exception_ptr) { return Block::Error; });
}

// Gives none both when no report is held and when the report carries no saved time.
std::optional<QDateTime> ExpensesFlow::savedAt() const {
    const auto& report = m_report.valueOrNull();
    return report ? report->savedAt : std::nullopt;
}

// Without a report this is 0, the same as a report with nothing pending.
int ExpensesFlow::pendingCount() const {
    const auto& report = m_report.valueOrNull();
    return report ? report->current.pendingCount() : 0;
}

ExpensesFlow::Block ExpensesFlow::expensesBlock() const {
    return m_expenseList.when([](const QList<Expense>&) { return Block::Data; },
                              [] { return Block::Loading; }, [](std::exception_ptr) { return Block::Error; });
}

// Only invalidates the two providers of the present period. The new values come in through the
// subscriptions, which call read(), so nothing is emitted here.
void ExpensesFlow::refresh() {
    m_container.invalidate(reportProvider(m_period));
    m_container.invalidate(expensesProvider(m_period));
}

} // namespace verallo
