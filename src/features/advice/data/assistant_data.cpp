/*
 * Turns the server's rows of slow movers and sales patterns into typed lists, works out what the
 * pattern chart shows and writes the Spanish texts for restocking and the day report. The two
 * readers differ in strictness: a slow mover that cannot be read fails its whole list, while such
 * a pattern row is skipped. SalesPatternView::of uses weekday buckets as array indexes and relies
 * on SalesPattern::fromJson having checked their range.
 */
#include "features/advice/data/assistant_data.h"

#include "core/errors.h"
#include "core/money/money.h"
#include "core/time/clock.h"
#include "core/time/spanish_dates.h"

#include <QStringList>

#include <algorithm>

namespace verallo {

namespace {

// A value that is not a text is shown in its JSON form, so a name sent as 7 becomes "7"; a missing
// or null one becomes empty.
QString textForm(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

// A whole number the server sent as a JSON number; a fraction is cut toward zero. None for anything else.
std::optional<int> wholeNumber(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    const Decimal value = Money::parse(*it).truncate();
    // Tested on the Decimal before narrowing: a billion either way fits a 32-bit int, so the cast
    // cannot overflow.
    if (value > Decimal(1'000'000'000) || value < Decimal(-1'000'000'000))
        return std::nullopt;
    return int(value.toInt64());
}

// An exception from `read` leaves the loop, so the caller gets no shortened list. The server's
// order is kept.
template <typename T> QList<T> rowsOf(const Json& answer, T (*read)(const Json&)) {
    QList<T> rows;
    for (const Json& row : answer)
        rows.append(read(row));
    return rows;
}

QCoro::Task<QList<SlowMover>> readSlow(Ref& ref) {
    const Json answer = co_await adviceRows(ref, QStringLiteral("slow_movers"));
    co_return rowsOf<SlowMover>(answer, &SlowMover::fromJson);
}

QCoro::Task<QList<SalesPattern>> readPatterns(Ref& ref) {
    const Json answer = co_await adviceRows(ref, QStringLiteral("sales_patterns"));
    QList<SalesPattern> rows;
    for (const Json& row : answer)
        if (const std::optional<SalesPattern> pattern = SalesPattern::fromJson(row))
            rows.append(*pattern);
    co_return rows;
}

QString twoDigits(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

} // namespace

SlowMover SlowMover::fromJson(const Json& row) {
    // Without this check value() below would raise the JSON library's own type error instead of a
    // FormatException.
    if (!row.is_object())
        throw FormatException(QStringLiteral("A slow mover is not an object"));
    return SlowMover{textForm(row, "name"), Money::parse(row.value("stock", Json())), textForm(row, "unit"),
                     Money::parse(row.value("tied_cup", Json()))};
}

std::optional<SalesPattern> SalesPattern::fromJson(const Json& row) {
    if (!row.is_object())
        return std::nullopt;
    const Json kind = row.value("kind", Json());
    SalesPattern pattern;
    if (kind == Json("hour"))
        pattern.kind = PatternKind::Hour;
    else if (kind == Json("dow"))
        pattern.kind = PatternKind::Weekday;
    else
        return std::nullopt;
    const std::optional<int> bucket = wholeNumber(row, "bucket");
    const std::optional<int> count = wholeNumber(row, "sales_count");
    if (!bucket || !count)
        return std::nullopt;
    // The weekday later indexes dayCounts, which has 8 places, without another test; a bucket of 8
    // would write past its end.
    const bool inRange =
        pattern.kind == PatternKind::Hour ? *bucket >= 0 && *bucket <= 23 : *bucket >= 1 && *bucket <= 7;
    if (!inRange)
        return std::nullopt;
    pattern.bucket = *bucket;
    pattern.count = *count;
    return pattern;
}

SalesPatternView SalesPatternView::of(const QList<SalesPattern>& rows) {
    SalesPatternView view;
    QList<SalesPattern> hours;
    // A day may be sent with a count of 0, so dayCounts alone cannot tell it from a day that was
    // not sent.
    std::array<bool, 8> seen{};
    QList<int> dayOrder;
    for (const SalesPattern& row : rows) {
        if (row.kind == PatternKind::Hour) {
            hours.append(row);
            continue;
        }
        // A repeated day replaces its count but keeps its first place in dayOrder, which decides
        // ties.
        view.dayCounts[row.bucket] = row.count;
        if (!seen[row.bucket]) {
            seen[row.bucket] = true;
            dayOrder.append(row.bucket);
        }
    }
    // Stable, so equal counts stay in the order received: 9 h with 5, 18 h with 8 and 12 h with 5
    // come out as 18, 9, 12.
    std::stable_sort(hours.begin(), hours.end(),
                     [](const SalesPattern& a, const SalesPattern& b) { return a.count > b.count; });
    view.hasHours = !hours.isEmpty();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, hours.size()); ++i)
        view.strongHours.append(hours[i].bucket);
    // Runs after all rows are in, because a maximum kept while reading could hold a count replaced
    // later: Monday 9 followed by Monday 4 must give 4.
    for (int day : dayOrder) {
        view.top = std::max(view.top, view.dayCounts[day]);
        // Strictly greater, so the first day received wins a tie. When the days sent all have 0
        // sales, the first of them is still the best day.
        if (!view.bestDay || view.dayCounts[day] > view.dayCounts[*view.bestDay])
            view.bestDay = day;
    }
    return view;
}

QString SalesPatternView::strongHoursText() const {
    QStringList shown;
    for (int hour : strongHours)
        shown << twoDigits(hour);
    return QStringLiteral("Tus horas fuertes: ") + shown.join(QStringLiteral(" · "));
}

QString SalesPatternView::bestDayText() const {
    return bestDay ? QStringLiteral("Tu mejor día: ") + spanishWeekdayName(*bestDay) : QString();
}

qreal SalesPatternView::barHeight(int day) const {
    // A day outside 1 to 7 counts as 0 instead of reading beyond the array, and a negative count
    // does not shrink the bar.
    const int count = day >= 1 && day <= 7 ? std::max(0, dayCounts[day]) : 0;
    // top is at least 1 in a view made by of(), so nothing divides by zero. With top 8, a day of 4
    // gives 4 / 8 × 50 + 6 = 31; a day without sales keeps 6 and the best reaches 56.
    return qreal(count) / top * 50 + 6;
}

const FutureProvider<QList<SlowMover>> slowProvider{"slowMovers", readSlow, Lifetime::autoDispose};
const FutureProvider<QList<SalesPattern>> patternsProvider{"salesPatterns", readPatterns,
                                                           Lifetime::autoDispose};

QString shoppingListText(const QList<RestockSuggestion>& rows, const QString& shopName) {
    QString text = QStringLiteral("Lista de compra · ") + shopName + QLatin1Char('\n');
    for (const RestockSuggestion& row : rows)
        if (row.suggestedQty.sign() > 0)
            text += QStringLiteral("• ") + row.name + QStringLiteral(": ") + Money::qty(row.suggestedQty) +
                    QLatin1Char(' ') + row.unit + QLatin1Char('\n');
    // Takes off the last line's newline, and also the blank left before it when that row has no
    // unit.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString dayReportText(const QString& shopName, const Decimal& owed, int salesCount, int restockCount,
                      const Decimal& salesTotal) {
    // The date is taken after the change to local time, so near midnight the report names the
    // device's day and not the UTC one.
    QStringList lines{QStringLiteral("Resumen de ") + shopName + QStringLiteral(" · ") +
                          spanishLongDay(appClock().now().toLocalTime().date()),
                      QStringLiteral("• Ventas de hoy: ") + QString::number(salesCount) +
                          QStringLiteral(" (") + Money::cup(salesTotal) + QLatin1Char(')')};
    if (restockCount > 0)
        lines << QStringLiteral("• Por reponer: ") + QString::number(restockCount) +
                     (restockCount == 1 ? QStringLiteral(" producto") : QStringLiteral(" productos"));
    if (owed.sign() > 0)
        lines << QStringLiteral("• Por cobrar: ") + Money::cup(owed);
    return lines.join(QLatin1Char('\n'));
}

QString restockStatusText(const RestockSuggestion& row) {
    // Comes first so that a stock of -2 reads "Agotado" and no days left are given for it.
    if (row.stock.sign() <= 0)
        return QStringLiteral("Agotado");
    const QString left = QStringLiteral("Quedan ") + Money::qty(row.stock) + QLatin1Char(' ') + row.unit;
    if (!row.daysLeft)
        return left + QStringLiteral(" (stock bajo)");
    return left + QStringLiteral(" · alcanza ") + Money::qty(*row.daysLeft) + QStringLiteral(" días");
}

} // namespace verallo
