#include "features/reports/data/report_data.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/time/business_time.h"

#include <QRegularExpression>

#include <cmath>
#include <utility>
#include <vector>

namespace verallo {

namespace {

// A quotient without an end is cut to this many decimals before it is rounded to cents.
constexpr int kAverageCut = 6;

Decimal amountAt(const Json& row, const char* key) {
    return Money::parse(fieldOrNull(row, key));
}

std::optional<Decimal> optionalAmountAt(const Json& row, const char* key) {
    const Json& value = fieldOrNull(row, key);
    if (value.is_null())
        return std::nullopt;
    return Money::parse(value);
}

void addOptional(std::optional<Decimal>& sum, const std::optional<Decimal>& value) {
    if (!value)
        return;
    if (sum)
        *sum += *value;
    else
        sum = *value;
}

// The bucket start a row names, on the fields as the server wrote them: a date alone, a date-time without
// a zone, or one with a zone, whose offset says how the server's own clock stood and does not move the day.
// Turning a zoned text into another zone's reading would put a bucket written at midnight into the day
// before it wherever the two clocks differ.
QDateTime bucketStart(const Json& value) {
    if (!value.is_string())
        throw FormatException(QStringLiteral("A report row without a text \"period\""));
    const QString text = qstr(value.get<std::string>()).trimmed();
    // What the server writes for a bucket: a date, or its midnight without a zone.
    const QStringView time = QStringView(text).mid(10);
    if (time.isEmpty() || time == u"T00:00:00" || time == u"T00:00:00.000") {
        const QDate day = QDate::fromString(QStringView(text).left(10), Qt::ISODate);
        if (day.isValid())
            return businessWall(day);
    }
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d\\d(:?\\d\\d)?)$"));
    const bool zoned = zone.match(text.section(QLatin1Char('T'), 1)).hasMatch();
    // A zone-less text is read as UTC so that the device's own zone rules cannot move it; either way the
    // date and time keep the fields written (no conversion to UTC or to any other clock).
    const QDateTime read = QDateTime::fromString(zoned ? text : text + QLatin1Char('Z'), Qt::ISODateWithMs);
    if (!read.isValid())
        throw FormatException(QStringLiteral("A report row whose \"period\" is not a date"));
    return businessWall(read.date(), read.time());
}

int countAt(const Json& row) {
    const Json& value = fieldOrNull(row, "sales_count");
    if (!value.is_number())
        throw FormatException(QStringLiteral("A report row whose \"sales_count\" is not a number"));
    if (value.is_number_integer())
        return int(value.get<long long>());
    const double count = std::trunc(value.get<double>());
    if (!std::isfinite(count))
        throw FormatException(QStringLiteral("A report row whose \"sales_count\" is not a number"));
    return int(count);
}

// The rows of one answer: it must be a list of objects.
template <typename T> QList<T> rowsOf(const Json& answer, const char* what) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("The answer of \"%1\" is not a list").arg(QLatin1String(what)));
    QList<T> rows;
    rows.reserve(qsizetype(answer.size()));
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(
                QStringLiteral("A row of \"%1\" is not an object").arg(QLatin1String(what)));
        rows.append(T::fromJson(row));
    }
    return rows;
}

// The key that puts a day in its bucket: its month, or the day itself.
qint64 bucketKey(const QDate& day, bool byMonth) {
    return byMonth ? qint64(day.year()) * 12 + day.month() : day.toJulianDay();
}

} // namespace

QList<ReportRow> reportRowsOf(const Json& answer) {
    return rowsOf<ReportRow>(answer, "sales_report");
}

QList<TopProduct> topProductsOf(const Json& answer) {
    return rowsOf<TopProduct>(answer, "top_products");
}

ReportRow ReportRow::fromJson(const Json& row) {
    ReportRow read;
    read.period = bucketStart(fieldOrNull(row, "period"));
    read.salesCount = countAt(row);
    read.units = amountAt(row, "units");
    read.revenueCup = amountAt(row, "revenue_cup");
    read.collectedCup = amountAt(row, "collected_cup");
    read.pendingCup = amountAt(row, "pending_cup");
    read.costCup = optionalAmountAt(row, "cost_cup");
    read.grossProfitCup = optionalAmountAt(row, "gross_profit_cup");
    read.expensesCup = optionalAmountAt(row, "expenses_cup");
    read.netProfitCup = optionalAmountAt(row, "net_profit_cup");
    return read;
}

ReportTotals::ReportTotals(QList<ReportRow> rows, int pendingCount, std::optional<Decimal> pendingTotal)
    : m_rows(std::move(rows)), m_pendingCount(pendingCount),
      m_pendingTotal(pendingTotal.value_or(Decimal(0))) {
    m_salesCount = m_pendingCount;
    m_revenue = m_pendingTotal;
    for (const ReportRow& row : m_rows) {
        m_salesCount += row.salesCount;
        m_units += row.units;
        m_revenue += row.revenueCup;
        m_collected += row.collectedCup;
        m_pending += row.pendingCup;
        addOptional(m_cost, row.costCup);
        addOptional(m_grossProfit, row.grossProfitCup);
        addOptional(m_expenses, row.expensesCup);
        addOptional(m_netProfit, row.netProfitCup);
    }
    if (m_rows.isEmpty()) {
        m_cost = m_grossProfit = m_expenses = m_netProfit = Decimal(0);
    }
}

ReportTotals ReportTotals::withPending(const PendingSales& pending) const {
    if (pending.count == 0)
        return *this;
    return ReportTotals(m_rows, pending.count, pending.total);
}

ReportTotals ReportTotals::until(const QDate& day) const {
    const QDateTime cut = businessWall(day);
    QList<ReportRow> kept;
    for (const ReportRow& row : m_rows)
        if (row.period < cut)
            kept.append(row);
    return ReportTotals(std::move(kept));
}

Decimal averageSale(const Decimal& revenue, int count) {
    if (count == 0)
        return Decimal(0);
    Decimal quotient = revenue / Decimal(count);
    if (!quotient.hasFiniteExpansion())
        quotient = quotient.truncate(kAverageCut);
    return Money::round(quotient);
}

Decimal ReportTotals::average() const {
    return averageSale(m_revenue, m_salesCount);
}

QList<Decimal> ReportTotals::series(const Period& period,
                                    const std::function<Decimal(const ReportRow&)>& valueOf) const {
    const bool byMonth = period.granularity() == QLatin1String("month");
    const QList<QDate> buckets = period.buckets();
    QList<Decimal> values(buckets.size());
    if (buckets.isEmpty())
        return values;
    // The buckets run without a gap from the first one, so a row's key gives its place at once. The last
    // row of a bucket is the one that counts: read from the end, each bucket takes the first row it meets and
    // the rows it would have replaced are never read.
    const qint64 first = bucketKey(buckets.first(), byMonth);
    std::vector<bool> taken(size_t(buckets.size()), false);
    qsizetype left = buckets.size();
    for (auto row = m_rows.crbegin(); row != m_rows.crend() && left > 0; ++row) {
        const qint64 index = bucketKey(row->period.date(), byMonth) - first;
        if (index < 0 || index >= values.size() || taken[size_t(index)])
            continue;
        taken[size_t(index)] = true;
        --left;
        values[index] = valueOf(*row);
    }
    return values;
}

TopProduct TopProduct::fromJson(const Json& row) {
    TopProduct read;
    read.name = requiredText(row, "name", QStringLiteral("A best seller"));
    read.units = amountAt(row, "units");
    read.revenueCup = amountAt(row, "revenue_cup");
    read.grossProfitCup = optionalAmountAt(row, "gross_profit_cup");
    return read;
}

CategorySales CategorySales::fromJson(const Json& row) {
    CategorySales read;
    read.category = requiredText(row, "category", QStringLiteral("A category's sales"));
    read.revenueCup = amountAt(row, "revenue_cup");
    return read;
}

PeriodReport reportFromRows(const Json& answers, const Period& period, std::optional<QDateTime> savedAt,
                            const QDateTime& now) {
    if (!answers.is_array() || answers.size() < 3 || answers.size() > 4)
        throw FormatException(QStringLiteral("A report needs three or four answers"));
    PeriodReport report;
    report.previous = ReportTotals(reportRowsOf(answers[1]));
    if (period.isCurrentAt(now)) {
        // Counted on calendar dates: the days elapsed are the same whatever the clock did in between.
        const qint64 elapsed = period.start().daysTo(now.date());
        report.previous = report.previous.until(period.previous().start().addDays(elapsed + 1));
    }
    report.current = ReportTotals(reportRowsOf(answers[0]));
    report.topProducts = topProductsOf(answers[2]);
    if (answers.size() == 4)
        report.categories = rowsOf<CategorySales>(answers[3], "sales_by_category");
    report.savedAt = std::move(savedAt);
    return report;
}

PeriodReport reportFromRows(const Json& answers, const Period& period, std::optional<QDateTime> savedAt) {
    return reportFromRows(answers, period, std::move(savedAt), businessNow());
}

std::optional<double> changeRatio(const Decimal& current, const Decimal& previous) {
    if (previous.isZero())
        return std::nullopt;
    return ((current - previous) / previous.abs()).toDouble();
}

} // namespace verallo
