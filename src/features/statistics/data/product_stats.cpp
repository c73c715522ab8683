/*
 * Loads the product figures from the server and words them in Spanish for the screens. Both
 * loaders wait for the membership, call the server only for an administrator, and pass the answer
 * through rowsOf, so what they return is a list of JSON objects. The text helpers take those rows
 * one at a time and read their amounts with Money::parse, which raises FormatException for text
 * that is not a number. The table of units supplies both the name sent to the server and the
 * length of a product's series.
 */
#include "features/statistics/data/product_stats.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/products/data/product_labels.h"

#include <QDate>

namespace verallo {

namespace {

// Null becomes an empty list, but any other answer that is not a list fails, as does a single row
// that is not an object: one bad row rejects the whole answer. `procedure` only names the call in
// the error text. The rows are copied out, so they outlive `answer`.
std::vector<Json> rowsOf(const Json& answer, const char* procedure) {
    if (answer.is_null())
        return {};
    if (!answer.is_array())
        throw FormatException(
            QStringLiteral("The answer of \"%1\" is not a list").arg(QLatin1String(procedure)));
    std::vector<Json> rows;
    rows.reserve(answer.size());
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(
                QStringLiteral("A row of \"%1\" is not an object").arg(QLatin1String(procedure)));
        rows.push_back(row);
    }
    return rows;
}

// The membership as it is now, waited for when it is still loading; none without one.
QCoro::Task<std::optional<Membership>> membershipOnce(ProviderContainer& container) {
    co_return co_await container.readFuture(membershipProvider).task();
}

// Converted to UTC before it is written, so the text ends in "Z" and names the same instant
// whatever zone `instant` carries.
QString utcText(const QDateTime& instant) {
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

const std::vector<StatsUnitInfo>& statsUnits() {
    // The order must stay that of the StatsUnit enumerators, because statsUnitInfo uses the
    // enumerator's value as the index. A unit added to one must be added at the same place in the
    // other.
    static const std::vector<StatsUnitInfo> units{
        {StatsUnit::day, "day", "Día", "Hoy", 14},
        {StatsUnit::week, "week", "Semana", "Esta semana", 12},
        {StatsUnit::month, "month", "Mes", "Este mes", 12},
        {StatsUnit::year, "year", "Año", "Este año", 5},
    };
    return units;
}

// The entry lives in a static table, so the reference stays valid for the rest of the program,
// also across a co_await.
const StatsUnitInfo& statsUnitInfo(StatsUnit unit) {
    return statsUnits()[size_t(unit)];
}

StatsTotals statsTotals(const std::vector<Json>& rows) {
    StatsTotals totals;
    for (const Json& row : rows) {
        totals.revenue += Money::parse(fieldOrNull(row, "revenue_cup"));
        totals.profit += Money::parse(fieldOrNull(row, "profit_cup"));
    }
    return totals;
}

RankingLine rankingLine(const Json& row) {
    RankingLine line;
    // An id may arrive as a number or as text; jsonText brings both to text. A missing or null id
    // gives an empty string instead of failing the card.
    const Json& id = fieldOrNull(row, "product_id");
    line.productId = id.is_null() ? QString() : jsonText(id);
    line.name = jsonTextField(row, "name").value_or(QString());
    // Kept as a Decimal because it is used twice: written as a figure and handed to unitLabel
    // together with the unit.
    const Decimal quantity = Money::parse(fieldOrNull(row, "quantity"));
    line.subtitle = Money::qty(quantity) + QLatin1Char(' ') +
                    unitLabel(jsonTextField(row, "unit").value_or(QString()), quantity) +
                    QStringLiteral(" · ganancia ") + Money::cup(Money::parse(fieldOrNull(row, "profit_cup")));
    line.revenue = Money::cup(Money::parse(fieldOrNull(row, "revenue_cup")));
    return line;
}

namespace {

// The date part as written: "2026-12-05", "2026-12-05T00:00:00-05:00", "2026-12-05 00:00:00+00".
QDate writtenDate(const Json& periodStart) {
    if (!periodStart.is_string())
        return QDate();
    // Only the first ten characters are read, so "2026-12-05T00:00:00-05:00" gives 5 December with
    // no zone conversion. Text that does not start with a full year-month-day date gives an
    // invalid date, which the callers turn into an empty label.
    return QDate::fromString(qstr(periodStart.get<std::string>()).trimmed().left(10), Qt::ISODate);
}

} // namespace

QString statsBarLabel(StatsUnit unit, const Json& periodStart) {
    const QDate date = writtenDate(periodStart);
    if (!date.isValid())
        return QString();
    if (unit == StatsUnit::day)
        return QString::number(date.day());
    if (unit == StatsUnit::week)
        return QStringLiteral("%1/%2").arg(date.day()).arg(date.month());
    // Months and years are already short enough in their full label; it reads the date again from
    // the same JSON.
    return statsPeriodLabel(unit, periodStart);
}

QString statsPeriodLabel(StatsUnit unit, const Json& periodStart) {
    const QDate date = writtenDate(periodStart);
    if (!date.isValid())
        return QString();
    switch (unit) {
    case StatsUnit::day:
        // Dots are stripped from the short names, so an abbreviation written "dic." reads "dic".
        return spanishShortDay(date).remove(QLatin1Char('.'));
    case StatsUnit::week:
        return QStringLiteral("sem ") + spanishShortDay(date).remove(QLatin1Char('.'));
    case StatsUnit::month:
        return spanishShortMonthName(date.month()).remove(QLatin1Char('.'));
    case StatsUnit::year:
        return QString::number(date.year());
    }
    return QString();
}

QString productStatsErrorText(const std::exception_ptr& error) {
    try {
        // Rethrown so that the catch clauses can sort the error by its type; `error` must hold
        // one, since rethrowing a null pointer is undefined. A StateError with another message
        // leaves its clause without returning and reaches friendlyError at the end.
        std::rethrow_exception(error);
    } catch (const StateError& refusal) {
        if (refusal.message() == kProductStatsRefusal)
            return kProductStatsRefusal;
    } catch (const TimeoutException&) {
        return QStringLiteral("Necesita conexión para ver las estadísticas.");
    } catch (const TransportException&) {
        return QStringLiteral("Necesita conexión para ver las estadísticas.");
    } catch (...) {
        // Any other failure is worded by the program's common mapping just below.
    }
    return friendlyError(error);
}

QCoro::Task<std::vector<Json>> loadProductStats(ProviderContainer& container, StatsUnit unit,
                                                std::optional<QString> productId) {
    BackendClient* client = container.read(backendProvider);
    const std::optional<Membership> membership = co_await membershipOnce(container);
    // Checked before any call is made. The refusal travels as a StateError with exactly this text,
    // which productStatsErrorText compares to recognise it.
    if (!membership || !membership->isAdmin())
        throw StateError(kProductStatsRefusal);
    const StatsUnitInfo& info = statsUnitInfo(unit);
    const std::string business = sstr(membership->businessId());
    // The choice rests on whether an id was given at all, not on its content: an empty string
    // still asks for one product's series.
    if (!productId) {
        const Json answer =
            co_await client
                ->rpc(QStringLiteral("product_ranking"), Json{{"p_business", business}, {"p_unit", info.id}})
                .timeout(kProductStatsLimit);
        co_return rowsOf(answer, "product_ranking");
    }
    // The ranking covers one period, while the series also sends how many periods to go back: 14
    // for days, 12 for weeks or months, 5 for years.
    const Json answer = co_await client
                            ->rpc(QStringLiteral("product_stats"), Json{{"p_business", business},
                                                                        {"p_product", sstr(*productId)},
                                                                        {"p_unit", info.id},
                                                                        {"p_periods", info.periods}})
                            .timeout(kProductStatsLimit);
    co_return rowsOf(answer, "product_stats");
}

QCoro::Task<std::vector<Json>> loadQuantityTierStats(ProviderContainer& container, QDateTime now) {
    BackendClient* client = container.read(backendProvider);
    const std::optional<Membership> membership = co_await membershipOnce(container);
    if (!membership || !membership->isAdmin())
        co_return std::vector<Json>{};
    // 2592000 seconds are 30 days of 86400, counted as elapsed time and not as calendar days. With
    // `now` at 12:00 UTC on 31 March the range runs from 12:00 on 1 March to 13:00 on 31 March.
    const Json answer = co_await client
                            ->rpc(QStringLiteral("quantity_tier_stats"),
                                  Json{{"p_business", sstr(membership->businessId())},
                                       {"p_from", sstr(utcText(now.addSecs(-2592000)))},
                                       {"p_to", sstr(utcText(now.addSecs(3600)))}})
                            .timeout(kProductStatsLimit);
    co_return rowsOf(answer, "quantity_tier_stats");
}

QString tierTitle(const Json& tier) {
    // A missing minimum reads as 0 and so gets the title of the normal price, the same as a tier
    // that starts at 0.
    const Decimal minimum = Money::parse(fieldOrNull(tier, "min_quantity"));
    const QString name =
        minimum.isZero() ? QStringLiteral("Precio normal") : QStringLiteral("Desde ") + Money::qty(minimum);
    return name + QStringLiteral(" · ") + Money::cup(Money::parse(fieldOrNull(tier, "unit_price_cup")));
}

QString tierDetail(const Json& tier) {
    return Money::qty(Money::parse(fieldOrNull(tier, "units"))) + QStringLiteral(" u · ") +
           Money::cup(Money::parse(fieldOrNull(tier, "revenue_cup"))) + QStringLiteral(" · ganancia ") +
           Money::cup(Money::parse(fieldOrNull(tier, "profit_cup")));
}

} // namespace verallo
