#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/dashboard/data/restock.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace verallo {

// A product that has not sold for a month, as "slow_movers" gives it.
struct SlowMover {
    QString name;
    Decimal stock;
    QString unit;
    // The capital tied up in that stock, at cost.
    Decimal tiedCup;

    // Amounts as numbers or decimal texts, a missing one as 0; FormatException for any other form.
    static SlowMover fromJson(const Json& row);
    bool operator==(const SlowMover&) const = default;
};

enum class PatternKind { Hour, Weekday };

// One bucket of "sales_patterns": the hour of the day (0 to 23) or the weekday (1 Monday .. 7 Sunday) and how
// many sales fell in it.
struct SalesPattern {
    PatternKind kind = PatternKind::Hour;
    int bucket = 0;
    int count = 0;

    // None for a row of another kind, or whose bucket or count is not a JSON number (null, a text) or is
    // out of range for its kind: such a row says nothing the chart could show. A fraction is cut to its
    // whole part.
    static std::optional<SalesPattern> fromJson(const Json& row);
    bool operator==(const SalesPattern&) const = default;
};

// What "Cuándo vendes más" shows of the patterns.
struct SalesPatternView {
    // The hours with the most sales, best first (equal counts in the server's order), at most three.
    QList<int> strongHours;
    bool hasHours = false;
    // Sales of each weekday, index 1 (Monday) to 7; index 0 unused. A later row of a day replaces an earlier.
    std::array<int, 8> dayCounts{};
    // The largest day count, at least 1.
    int top = 1;
    // The day with the most sales, the first in the server's order among equals; none without day rows.
    std::optional<int> bestDay;

    static SalesPatternView of(const QList<SalesPattern>& rows);
    // "Tus horas fuertes: 18:00 · 09:00 · 12:00".
    QString strongHoursText() const;
    // "Tu mejor día: lunes"; empty without a best day.
    QString bestDayText() const;
    // The bar of `day` (1..7): count / top × 50 + 6 pixels high.
    qreal barHeight(int day) const;
};

// The products to restock, their slow movers and the sales patterns, for an administrator; empty lists
// without asking for anybody else. Each asks its procedure within 20 s; an answer that is not a list of rows
// it can read fails it. Nothing is kept offline, and each is dropped when nothing watches it.
extern const FutureProvider<QList<SlowMover>> slowProvider;
extern const FutureProvider<QList<SalesPattern>> patternsProvider;

// "Lista de compra · <shop>" and a line "• name: qty unit" for every row with something to buy.
QString shoppingListText(const QList<RestockSuggestion>& rows, const QString& shopName);

// The day report the owner shares: the shop and today's date on the device clock, today's sales, and the
// products to restock and the money owed when there are any.
QString dayReportText(const QString& shopName, const Decimal& owed, int salesCount, int restockCount,
                      const Decimal& salesTotal);

// "Quedan 3 kg · alcanza 2,5 días", "Quedan 3 kg (stock bajo)" or "Agotado".
QString restockStatusText(const RestockSuggestion& row);

} // namespace verallo
