#pragma once

#include "core/json/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace verallo {

// Business days, reports and goals are counted on the shop's own clock, whatever the device's clock says.
//
// Wall times. A wall time names a reading of the business clock (year to millisecond), not an instant. It is
// a QDateTime whose date() and time() hold that reading and whose spec is Qt::UTC, only so that Qt applies no
// zone rules to it: a device-local QDateTime would be re-read through the machine's zone and could even be
// invalid inside one of the machine's DST gaps. Its toMSecsSinceEpoch() is therefore NOT the instant; use
// businessUtc. Build one with businessWall(date, time). A business day runs from
// businessUtc(businessWall(day)) up to businessUtc(businessWall(day.addDays(1))).
//
// Sources, in order: the override rules (the server sends them for zones whose database entry is out of
// date), then the time-zone database for the current business zone, then the device's local time.
//
// The state is process-wide and guarded by a lock; none of these functions throws.

// Fixes `zone`'s offset from UTC at `offsetMinutes` for instants in [start, end).
struct TzRule {
    QString zone;
    QDateTime start; // UTC, inclusive
    QDateTime end;   // UTC, exclusive
    int offsetMinutes = 0;

    bool operator==(const TzRule& other) const = default;
};

inline QString defaultBusinessZone() {
    return QStringLiteral("America/Havana");
}

// America/Havana held at UTC-4 from 2026-11-01 05:00Z to 2027-11-07 05:00Z.
QList<TzRule> defaultTzRules();

// The rule list in force, in the order it is consulted.
QList<TzRule> businessTzRules();
// The current business zone name.
QString businessZone();

inline QDateTime businessWall(const QDate& date, const QTime& time = QTime(0, 0)) {
    return QDateTime(date, time, Qt::UTC);
}

// The business clock's reading at `instant` (any spec; it is converted to UTC first). Invalid in, invalid
// out.
QDateTime toBusinessWall(const QDateTime& instant);
// The business clock's reading now, by appClock().
QDateTime businessNow();

// The UTC instant at which the business clock shows `wall`; only the wall's date() and time() count. It
// inverts toBusinessWall over rules and database alike: a reading shown twice (after a backward jump) gives
// the earlier instant; a reading the clock skips (inside a forward jump, e.g. Havana's missing midnight in
// March, or where one rule hands over to another) gives the first instant after the jump. An invalid wall
// gives an invalid QDateTime.
QDateTime businessUtc(const QDateTime& wall);

// Takes the server's "tz_rules" and "timezone" as received. A list whose every element reads as a rule
// ("tz" text; "from_ms", "until_ms" in ms since the epoch within ±8.64e15; "offset_min" within int range;
// fractions cut toward zero) replaces the rule list, an empty one included; a list with any bad element puts
// the default rules back; anything else leaves the rules alone. The zone changes only to a name the
// time-zone database knows.
void applyBusinessTimeZone(const Json& rules, const std::optional<QString>& zone);

// Back to the default rules and zone (tests start from a known state with it).
void resetBusinessTime();

} // namespace verallo
