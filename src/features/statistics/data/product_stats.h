#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace verallo {

class ProviderContainer;

// "product_ranking", "product_stats" and "quantity_tier_stats" may take this long.
inline constexpr Millis kProductStatsLimit{20000};

// What a member who does not run the shop reads in place of the figures; nothing is asked of the server.
inline const QString kProductStatsRefusal =
    QStringLiteral("Solo el administrador puede ver estas estadísticas.");

// The stretch of time one figure covers: a day, a week, a month or a year.
enum class StatsUnit { day, week, month, year };

// What hangs on each unit: its name on the wire, its chip, the ranking's total card and how many of them a
// product's series goes back.
struct StatsUnitInfo {
    StatsUnit unit;
    const char* id;
    const char* chip;
    const char* totalLabel;
    int periods;
};
// The four units in the order of their chips.
const std::vector<StatsUnitInfo>& statsUnits();
const StatsUnitInfo& statsUnitInfo(StatsUnit unit);

// The sums of "revenue_cup" and "profit_cup" over every row; a missing amount reads as 0, one that is not a
// number raises FormatException.
struct StatsTotals {
    Decimal revenue;
    Decimal profit;
};
StatsTotals statsTotals(const std::vector<Json>& rows);

// One product of the ranking as its card shows it.
struct RankingLine {
    // Handed on when the card is tapped; the id as text whatever JSON it came as.
    QString productId;
    QString name;
    // "3,5 kg · ganancia 120 CUP"; a product without a unit leaves two spaces before the "·".
    QString subtitle;
    QString revenue;
};
// FormatException for an amount that is not a number.
RankingLine rankingLine(const Json& row);

// The label of one period of a product's series: "5 dic", "sem 5 dic", "dic", "2026". The date is the one
// the server wrote, whatever zone its text names: moving it into the computer's zone could name the day
// before. Empty when the text does not read as a date.
QString statsPeriodLabel(StatsUnit unit, const Json& periodStart);
// The same period under its bar, short enough for 14 bars on a phone's width: the day of the month for a
// day ("5"), day and month for a week ("5/12"), else the period's label.
QString statsBarLabel(StatsUnit unit, const Json& periodStart);

// The text the content area shows for a failed load: the refusal as it is, "Necesita conexión para ver las
// estadísticas." when the server could not be reached in time, else the friendly text of the error.
QString productStatsErrorText(const std::exception_ptr& error);

// The figures of `unit` for the signed-in administrator: the ranking of every product without `productId`,
// that product's last periods with it ("product_ranking" / "product_stats", 20 s). The membership is read
// once, not followed. Anyone else fails with StateError kProductStatsRefusal and nothing is called.
// FormatException when the answer is not a list of objects (null reads as empty).
QCoro::Task<std::vector<Json>> loadProductStats(ProviderContainer& container, StatsUnit unit,
                                                std::optional<QString> productId);

// The quantity-tier figures of the 30 days before `now` up to an hour after it, for an administrator
// ("quantity_tier_stats", 20 s); an empty list for anyone else, and nothing is called.
QCoro::Task<std::vector<Json>> loadQuantityTierStats(ProviderContainer& container, QDateTime now);

// "Precio normal · 100 CUP" or "Desde 2,5 · 90 CUP", and "12 u · 1.080 CUP · ganancia 300 CUP": the two
// lines of one tier. FormatException for an amount that is not a number.
QString tierTitle(const Json& tier);
QString tierDetail(const Json& tier);

} // namespace verallo
