#pragma once

#include "app/theme/vr_icons.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// How the day looks at a glance.
enum class Light { Green, Yellow, Red };

// One thing the brief suggests doing now, and the screen where it is done.
struct BriefAction {
    VrIcon icon;
    QString route;
    QString text;

    bool operator==(const BriefAction&) const = default;
};

// The owner's brief of the day, as "daily_brief" answers it: today's sales, what they cost, the same weekday
// of last week, and the counts of what needs doing. A missing key counts as 0.
struct Brief {
    int sales = 0;
    Decimal revenue;
    Decimal cost;
    Decimal lastWeek;
    int risk = 0;
    int out = 0;
    int low = 0;
    int owedCount = 0;
    Decimal owed;
    Decimal waste;

    // Reads the answer object. Counts must be JSON numbers (a fraction cut to its whole part), amounts
    // numbers or decimal texts; anything else (a count given as text, an amount that is not a decimal, a
    // part that is not an object) raises FormatException, so that a brief is never built from half a reading.
    static Brief fromJson(const Json& answer);

    Decimal profit() const { return revenue - cost; }
    // "Hoy llevas 1.500 CUP en 3 ventas, un 12 % más que el mismo día de la semana pasada."
    QString headline() const;
    // The change against last week in whole percent, halves away from zero; none without last week's sales.
    std::optional<Decimal> changePercent() const;
    Light light() const;
    // At most three, in the fixed order: prices, sold out, low stock, money owed.
    QList<BriefAction> actions() const;
    // The text shared: the shop and today's date on the device clock, the headline and what stands out.
    QString whatsapp(const QString& shopName) const;

    bool operator==(const Brief&) const = default;
};

// The brief for an administrator: "daily_brief" within 12 s. None without asking for anybody else, and none
// on any failure of the call or of its reading (the screen then says it needs internet and the owner); only a
// failure to read the membership is an error. Never kept offline; dropped when nothing watches it.
extern const FutureProvider<std::optional<Brief>> briefProvider;

} // namespace verallo
