#pragma once

#include "core/money/decimal.h"
#include "features/products/data/product_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace verallo {

// How the cost history groups purchases.
enum class CostPeriod { Week, Month, Year };
inline constexpr std::array<CostPeriod, 3> kCostPeriods{CostPeriod::Week, CostPeriod::Month,
                                                        CostPeriod::Year};

// "Semana", "Mes" or "Año".
QString costPeriodLabel(CostPeriod period);
// How many periods are shown: 8 weeks, 12 months or 5 years.
int costPeriodCount(CostPeriod period);

// The purchases of one period. Periods are counted in calendar days of the device's local time, so a
// daylight-saving change (at midnight, in Cuba) cannot move a start: `start` is the period's first day.
struct PeriodBucket {
    QDate start;
    Decimal quantity;
    // In CUP.
    Decimal cost;
    int purchases = 0;

    // The cost per unit, to 6 decimals; none without a quantity bought.
    std::optional<Decimal> avgCost() const;
    bool operator==(const PeriodBucket& other) const = default;
};

// The first day of the period holding `day`: its week's Monday, its month's 1st or its year's January 1st.
QDate periodStart(CostPeriod period, const QDate& day);
// The first day of the period before the one starting on `start`.
QDate previousPeriodStart(CostPeriod period, const QDate& start);

// The purchases of `entries` (the creation cost left out) added up per period, as many periods as the
// period shows, the one holding `now` first; purchases outside those periods are left out.
QList<PeriodBucket> groupPurchases(const QList<CostEntry>& entries, CostPeriod period, const QDateTime& now);

// The change in percent, to 6 decimals, of the average cost of the bucket at `index` against the nearest
// older bucket with purchases; none when either has no average.
std::optional<Decimal> avgChangeVsPrevious(const QList<PeriodBucket>& buckets, int index);

// "Sem. 5 feb", "feb 2027" or "2027".
QString periodLabel(CostPeriod period, const QDate& start);

// What an entry cost per unit: "1.500 CUP", or "3 USD ≈ 1.500 CUP" when paid in another currency.
QString costPaidText(const CostEntry& entry);

// A change in percent: "+5,5 %" for a rise, "-2 %" for a fall, "0 %".
QString costChangeText(const Decimal& percent);

} // namespace verallo
