/*
 * Fetches the monthly summary for administrators, handles stepping between months and lays the
 * summary out as a two-column export table. A month travels as a year and month pair and is turned
 * into the first day of that month whenever it has to be shifted or compared. The table copies the
 * server's figures as they come, so profit and net result are not recomputed here.
 */
#include "features/statistics/data/monthly_summary.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"

namespace verallo {

namespace {

QCoro::Task<Json> readSummary(Ref& ref, YearMonth month) {
    BackendClient* client = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    // Anyone who is not an administrator gets an empty object and no request is sent.
    if (!membership || !membership->isAdmin())
        co_return Json::object();
    const Json answer =
        co_await client
            ->rpc(QStringLiteral("monthly_summary"), Json{{"p_business", sstr(membership->businessId())},
                                                          {"p_year", month.first},
                                                          {"p_month", month.second}})
            .timeout(kMonthlySummaryLimit);
    // A null answer counts as a month without data and gives the same empty object; any other
    // non-object is an error.
    if (answer.is_null())
        co_return Json::object();
    if (!answer.is_object())
        throw FormatException(QStringLiteral("The answer of \"monthly_summary\" is not an object"));
    co_return answer;
}

QDate firstDay(const YearMonth& month) {
    return QDate(month.first, month.second, 1);
}

// Raises FormatException for a value that is not an amount, which stops the whole export instead
// of writing a wrong figure.
ExportCell amount(const Json& summary, const char* key) {
    return ExportCell::number(Money::parse(fieldOrNull(summary, key)));
}

QString textOf(const Json& value) {
    return value.is_null() ? QString() : jsonText(value);
}

} // namespace

const Family<FutureProvider<Json>, YearMonth> monthlySummaryProvider{
    "statistics.monthlySummary", [](Ref& ref, const YearMonth& month) { return readSummary(ref, month); },
    Lifetime::autoDispose};

YearMonth startingMonth(const QDate& today) {
    // Going through the first of the month lets QDate carry the year: any day in January 2025
    // gives December 2024.
    const QDate before = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {before.year(), before.month()};
}

std::optional<YearMonth> shiftedMonth(const YearMonth& shown, int by, const QDate& today) {
    const QDate target = firstDay(shown).addMonths(by);
    // Both sides are first days, so today's day of the month plays no part: on 20 March 2025,
    // February plus 1 gives March, and plus 2 gives nothing. Validity is tested first because an
    // invalid QDate sorts before every valid one and would pass the comparison.
    if (!target.isValid() || target > QDate(today.year(), today.month(), 1))
        return std::nullopt;
    return YearMonth{target.year(), target.month()};
}

bool isCurrentMonth(const YearMonth& shown, const QDate& today) {
    return shown.first == today.year() && shown.second == today.month();
}

QString monthName(const YearMonth& month) {
    return spanishMonthName(month.second) + QLatin1Char(' ') + QString::number(month.first);
}

QString monthlyFileBase(const YearMonth& month) {
    return summaryFileName(QStringLiteral("Resumen del mes ") + monthName(month));
}

// Works on its own copy and swaps characters one for one, so the length stays the same: "a/b:c"
// becomes "a-b-c".
QString summaryFileName(QString text) {
    for (QChar& c : text)
        if (QStringView(u"/:*?<>|\"").contains(c))
            c = QLatin1Char('-');
    return text;
}

// A missing count reads as "0", so labels built from it never show "null".
QString countText(const Json& value) {
    if (value.is_null())
        return QStringLiteral("0");
    if (value.is_number())
        return Money::parse(value).toString();
    return jsonText(value);
}

QString summaryDay(const Json& value) {
    if (!value.is_string())
        return QString();
    // Trimming comes before the cut, or leading blanks would use up some of the ten characters.
    // The cut drops a time part: "2025-03-05T14:20:00" is read as 2025-03-05.
    const QDate date = QDate::fromString(qstr(value.get<std::string>()).trimmed().left(10), Qt::ISODate);
    return date.isValid() ? spanishShortDay(date) : QString();
}

ExportTable monthlyTable(const Json& summary) {
    // A year or month that is not a number becomes 0 here instead of raising.
    const auto yearOrMonth = [&summary](const char* key) {
        const Json& value = fieldOrNull(summary, key);
        return value.is_number() ? int(Money::parse(value).toInt64()) : 0;
    };
    ExportTable table;
    table.title = QStringLiteral("Resumen del mes ") + monthName({yearOrMonth("year"), yearOrMonth("month")});
    table.headers = {QStringLiteral("Concepto"), QStringLiteral("Valor")};
    QList<ExportRow>& rows = table.rows;
    rows << ExportRow{"Ventas cobradas (cantidad)", amount(summary, "sales_count")}
         << ExportRow{"Ingresos cobrados CUP", amount(summary, "revenue_cup")};
    const Json& methods = fieldOrNull(summary, "by_method");
    // Each method becomes an indented row under the totals. The amount received, in its own
    // currency, goes into the label, and the value column holds the CUP revenue, so the column
    // stays in one currency. A `by_method` that is not a list adds no rows.
    if (methods.is_array())
        for (const Json& method : methods) {
            const QString currency = textOf(fieldOrNull(method, "currency"));
            rows << ExportRow{QStringLiteral("   ") + methodLabel(jsonTextField(method, "method")) +
                                  QStringLiteral(" (") + currency + QStringLiteral(") · ") +
                                  countText(fieldOrNull(method, "sales")) +
                                  QStringLiteral(" ventas · cobrado ") +
                                  Money::amount(Money::parse(fieldOrNull(method, "paid_in_currency"))) +
                                  QLatin1Char(' ') + currency,
                              amount(method, "revenue_cup")};
        }
    // These rows are written whatever the month holds, in a fixed order. Expenses in USD get their
    // own row, labelled as not subtracted, and the number of pending sales sits in the label
    // because the value cell holds their amount.
    rows << ExportRow{"Costo de ventas CUP", amount(summary, "cost_cup")}
         << ExportRow{"Ganancia bruta CUP", amount(summary, "gross_profit_cup")}
         << ExportRow{"Gastos CUP", amount(summary, "expenses_cup")}
         << ExportRow{"Resultado neto CUP", amount(summary, "net_cup")}
         << ExportRow{"Gastos en USD (no restados)", amount(summary, "expenses_usd")}
         << ExportRow{"Devoluciones CUP", amount(summary, "returns_cup")}
         << ExportRow{"Descuentos CUP", amount(summary, "discounts_cup")}
         << ExportRow{QStringLiteral("Pendiente de cobro al cierre CUP (") +
                          countText(fieldOrNull(summary, "pending_count")) + QStringLiteral(" ventas)"),
                      amount(summary, "pending_cup")}
         << ExportRow{"Mermas a costo CUP", amount(summary, "waste_cost_cup")};
    const Json& best = fieldOrNull(summary, "best_day");
    // The best day's row is left out altogether when the summary has none, unlike the fixed rows
    // above.
    if (best.is_object())
        rows << ExportRow{QStringLiteral("Mejor día ") + textOf(fieldOrNull(best, "date")) +
                              QStringLiteral(" CUP"),
                          amount(best, "revenue_cup")};
    const Json& weeks = fieldOrNull(summary, "by_week");
    // Weeks keep the order of the answer; nothing here sorts them or checks them against the
    // month's total.
    if (weeks.is_array())
        for (const Json& week : weeks)
            rows << ExportRow{QStringLiteral("Semana del ") + textOf(fieldOrNull(week, "week_start")) +
                                  QStringLiteral(" (") + countText(fieldOrNull(week, "sales")) +
                                  QStringLiteral(" ventas) CUP"),
                              amount(week, "revenue_cup")};
    // A summary without a note exports an empty line, never the word "null".
    rows << ExportRow{textOf(fieldOrNull(summary, "note")), ExportCell()}
         << ExportRow{kMonthlyDisclaimer, ExportCell()};
    return table;
}

} // namespace verallo
