#pragma once

#include "core/cache/pending_sales.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/reports/data/period.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

// One bucket (a day or a month) of a "sales_report" answer. Amounts are in the base currency.
struct ReportRow {
    // The bucket's start as a wall time of the business clock: a zone-less text is taken as it is, a text
    // with a zone as the business clock's reading of that instant.
    QDateTime period;
    int salesCount = 0;
    Decimal units;
    Decimal revenueCup;
    Decimal collectedCup;
    Decimal pendingCup;
    std::optional<Decimal> costCup;
    std::optional<Decimal> grossProfitCup;
    std::optional<Decimal> expensesCup;
    std::optional<Decimal> netProfitCup;

    // FormatException when "period" is not a date or date-time text, "sales_count" is not a number or an
    // amount is not a number; missing or null amounts are 0 (the optional ones absent).
    static ReportRow fromJson(const Json& row);

    bool operator==(const ReportRow& other) const = default;
};

// The sums over a period's rows, with the sales this device has not sent yet added to the count and the
// revenue only. An optional sum is 0 over no rows and absent when rows exist but none carries the value.
class ReportTotals {
public:
    explicit ReportTotals(QList<ReportRow> rows = {}, int pendingCount = 0,
                          std::optional<Decimal> pendingTotal = std::nullopt);

    const QList<ReportRow>& rows() const { return m_rows; }
    int pendingCount() const { return m_pendingCount; }
    const Decimal& pendingTotal() const { return m_pendingTotal; }
    int salesCount() const { return m_salesCount; }
    const Decimal& units() const { return m_units; }
    const Decimal& revenue() const { return m_revenue; }
    const Decimal& collected() const { return m_collected; }
    // Sold on credit and not collected yet.
    const Decimal& pending() const { return m_pending; }
    const std::optional<Decimal>& cost() const { return m_cost; }
    const std::optional<Decimal>& grossProfit() const { return m_grossProfit; }
    const std::optional<Decimal>& expenses() const { return m_expenses; }
    const std::optional<Decimal>& netProfit() const { return m_netProfit; }

    // The same rows with the unsent sales `pending`; the same totals when there are none.
    ReportTotals withPending(const PendingSales& pending) const;
    // The rows of buckets that start before `day`, without unsent sales.
    ReportTotals until(const QDate& day) const;

    // Revenue per sale, in cents (a quotient without an end is first cut to 6 decimals); 0 without sales.
    Decimal average() const;
    bool hasProfit() const { return m_grossProfit.has_value(); }
    // One value per bucket of `period`, picked from the row of that bucket by `valueOf` (the last row wins
    // when several fall in one bucket), 0 for a bucket without a row.
    QList<Decimal> series(const Period& period,
                          const std::function<Decimal(const ReportRow&)>& valueOf) const;

    bool operator==(const ReportTotals& other) const = default;

private:
    QList<ReportRow> m_rows;
    int m_pendingCount = 0;
    Decimal m_pendingTotal;
    int m_salesCount = 0;
    Decimal m_units;
    Decimal m_revenue;
    Decimal m_collected;
    Decimal m_pending;
    std::optional<Decimal> m_cost;
    std::optional<Decimal> m_grossProfit;
    std::optional<Decimal> m_expenses;
    std::optional<Decimal> m_netProfit;
};

// One best seller of "top_products".
struct TopProduct {
    QString name;
    Decimal units;
    Decimal revenueCup;
    std::optional<Decimal> grossProfitCup;

    // FormatException without a text "name" or with an amount that is not a number.
    static TopProduct fromJson(const Json& row);
    bool operator==(const TopProduct& other) const = default;
};

// One category of "sales_by_category".
struct CategorySales {
    QString category;
    Decimal revenueCup;

    // FormatException without a text "category" or with a revenue that is not a number.
    static CategorySales fromJson(const Json& row);
    bool operator==(const CategorySales& other) const = default;
};

// A period's figures beside the previous period's, with its best sellers and categories in the server's
// order; `savedAt` tells when the offline copy it came from was saved (none for a fresh answer).
struct PeriodReport {
    ReportTotals current;
    ReportTotals previous;
    QList<TopProduct> topProducts;
    QList<CategorySales> categories;
    std::optional<QDateTime> savedAt;

    bool operator==(const PeriodReport& other) const = default;
};

// The report of `period` from the list of its answers in the order of fetchReportRows (the period's
// "sales_report", the previous period's, "top_products" and "sales_by_category"; three answers give no
// categories). A period current at `now` (a business wall time) is compared with the previous one cut to
// the same number of elapsed days. FormatException for anything that does not read: the caller keeps no
// copy of it.
PeriodReport reportFromRows(const Json& answers, const Period& period, std::optional<QDateTime> savedAt,
                            const QDateTime& now);
PeriodReport reportFromRows(const Json& answers, const Period& period,
                            std::optional<QDateTime> savedAt = std::nullopt);

// The relative change from `previous` to `current`, measured against the size of `previous`, so that a
// negative figure that grows reads as a rise; none when `previous` is 0.
std::optional<double> changeRatio(const Decimal& current, const Decimal& previous);

} // namespace verallo
