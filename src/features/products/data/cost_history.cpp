/*
 * Groups a product's purchases into weeks, months or years and words the results for display.
 * groupPurchases() lays out empty buckets from the current period backwards, then adds each entry
 * to the bucket whose start equals the entry's own periodStart(). avgChangeVsPrevious() relies on
 * that newest-first order: a higher index is an older period.
 */
#include "features/products/data/cost_history.h"

#include "core/money/money.h"
#include "core/time/spanish_dates.h"

#include <algorithm>

namespace verallo {

QString costPeriodLabel(CostPeriod period) {
    switch (period) {
    case CostPeriod::Week:
        return QStringLiteral("Semana");
    case CostPeriod::Month:
        return QStringLiteral("Mes");
    case CostPeriod::Year:
        return QStringLiteral("Año");
    }
    // Reached only by a value outside the enumeration; the cases cover each enumerator.
    return {};
}

int costPeriodCount(CostPeriod period) {
    switch (period) {
    case CostPeriod::Week:
        return 8;
    case CostPeriod::Month:
        return 12;
    case CostPeriod::Year:
        return 5;
    }
    return 0;
}

std::optional<Decimal> PeriodBucket::avgCost() const {
    // Also keeps the division below away from zero.
    if (quantity <= Decimal(0))
        return std::nullopt;
    // The digits after the sixth are cut, not rounded: 200 CUP over 3 units gives 66.666666.
    return (cost / quantity).truncate(6);
}

QDate periodStart(CostPeriod period, const QDate& day) {
    switch (period) {
    case CostPeriod::Week:
        // Qt counts Monday as 1 and Sunday as 7.
        return day.addDays(1 - day.dayOfWeek());
    case CostPeriod::Month:
        // Each period is identified by this one date, so two days belong together exactly when
        // their starts are equal.
        return QDate(day.year(), day.month(), 1);
    case CostPeriod::Year:
        return QDate(day.year(), 1, 1);
    }
    return day;
}

// Expects a date from periodStart(). From the 1st, stepping back a month or a year always lands on
// another 1st, with no shortening for month length.
QDate previousPeriodStart(CostPeriod period, const QDate& start) {
    switch (period) {
    case CostPeriod::Week:
        return start.addDays(-7);
    case CostPeriod::Month:
        return start.addMonths(-1);
    case CostPeriod::Year:
        return start.addYears(-1);
    }
    return start;
}

QList<PeriodBucket> groupPurchases(const QList<CostEntry>& entries, CostPeriod period, const QDateTime& now) {
    QList<PeriodBucket> buckets;
    // The clock time is turned into local time before its date is taken, here and for each entry,
    // so both sides count the same calendar days.
    QDate start = periodStart(period, now.toLocalTime().date());
    for (int i = 0; i < costPeriodCount(period); ++i) {
        buckets.append(PeriodBucket{start, Decimal(0), Decimal(0), 0});
        start = previousPeriodStart(period, start);
    }
    for (const CostEntry& entry : entries) {
        if (entry.source == QLatin1String("initial"))
            continue;
        const QDate first = periodStart(period, entry.at.toLocalTime().date());
        const auto bucket = std::find_if(buckets.begin(), buckets.end(),
                                         [&first](const PeriodBucket& b) { return b.start == first; });
        // The entry is older than the last bucket, or dated after the current period.
        if (bucket == buckets.end())
            continue;
        bucket->quantity += entry.quantity;
        // Summing quantity times unit cost makes the average weighted: 10 units at 5 and 30 at 7
        // give 260 / 40 = 6.5, not 6.
        bucket->cost += entry.quantity * entry.unitCostCup;
        bucket->purchases += 1;
    }
    return buckets;
}

std::optional<Decimal> avgChangeVsPrevious(const QList<PeriodBucket>& buckets, int index) {
    if (index < 0 || index >= buckets.size())
        return std::nullopt;
    const std::optional<Decimal> current = buckets[index].avgCost();
    if (!current)
        return std::nullopt;
    // Periods without purchases, or with an average of zero, are passed over, so the comparison
    // may reach back several periods. The positive test also protects the division: 120 against
    // 100 gives 20, and 95 against 100 gives -5.
    for (int older = index + 1; older < buckets.size(); ++older) {
        const std::optional<Decimal> previous = buckets[older].avgCost();
        if (previous && *previous > Decimal(0))
            return ((*current - *previous) * Decimal(100) / *previous).truncate(6);
    }
    return std::nullopt;
}

QString periodLabel(CostPeriod period, const QDate& start) {
    switch (period) {
    case CostPeriod::Week:
        return QStringLiteral("Sem. ") + spanishShortDay(start);
    case CostPeriod::Month:
        return spanishShortMonthYear(start);
    case CostPeriod::Year:
        return QString::number(start.year());
    }
    return {};
}

QString costPaidText(const CostEntry& entry) {
    if (entry.costCurrency == QLatin1String("CUP"))
        return Money::cup(entry.unitCostCup);
    // The amount as paid comes first, then its CUP value.
    return Money::cur(entry.costAmount, entry.costCurrency) + QStringLiteral(" ≈ ") +
           Money::cup(entry.unitCostCup);
}

QString costChangeText(const Decimal& percent) {
    // Only the plus is added here; zero gets no sign.
    return (percent > Decimal(0) ? QStringLiteral("+") : QString()) + Money::amount(percent) +
           QStringLiteral(" %");
}

} // namespace verallo
