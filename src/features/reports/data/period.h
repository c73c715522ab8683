#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>

namespace verallo {

// The kinds of reporting period, in the order the selector offers them.
enum class PeriodKind { week, month, year, custom };

// "week", "month", "year", "custom": the kind as cache keys name it.
QString periodKindName(PeriodKind kind);

// The period of every statistics, report, export and expense screen: a week (Monday to Sunday), a calendar
// month, a calendar year or a custom run of days. It is held on calendar dates of the business clock, the
// first day included and `end` (the day after the last) excluded, so stepping and counting never go through
// 24-hour arithmetic: a change of daylight-saving time inside a period moves none of its days. What the
// server is sent are the UTC instants of the two midnights (utcStart, utcEnd).
class Period {
public:
    // Constructors take any day; for a wall time pass its date().
    static Period week(const QDate& day);
    static Period month(const QDate& day);
    static Period year(const QDate& day);
    // From `first` to `last`, both included; any range is taken (the selector limits it to a year).
    static Period custom(const QDate& first, const QDate& last);
    // The period of `kind` holding `day`; a custom one gives the week.
    static Period of(PeriodKind kind, const QDate& day);

    PeriodKind kind() const { return m_kind; }
    // The first day and the day after the last one.
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    // The last day.
    QDate last() const { return m_end.addDays(-1); }
    // The two bounds as wall times of the business clock (00:00).
    QDateTime startWall() const;
    QDateTime endWall() const;
    // The bounds as remote procedures take them: UTC, milliseconds and a final "Z".
    QString utcStart() const;
    QString utcEnd() const;
    // The bounds as cache keys write them, zone-less with milliseconds and joined by ":":
    // "2025-03-01T00:00:00.000:2025-04-01T00:00:00.000".
    QString boundsKey() const;

    // Calendar days from the first day to `end`.
    int days() const;
    Period next() const;
    Period previous() const;

    // Whether the business clock's reading `now` (a wall time) falls inside, or before the first day.
    bool isCurrentAt(const QDateTime& now) const;
    bool isFutureAt(const QDateTime& now) const;
    // The same against businessNow().
    bool isCurrent() const;
    bool isFuture() const;

    // "month" for a year or a period of more than 62 days, else "day": the figures' bucket size.
    QString granularity() const;
    // The bucket starts: the first of each month from the start's month while before `end` ("month"), or
    // each day.
    QList<QDate> buckets() const;

    // "3–9 de marzo", "28 de abr – 4 de may", "Marzo 2025", "2025", "01/03/25 – 15/03/25".
    QString label() const;
    // The comparison period's name, for a period that is current now or not.
    QString previousNameAt(const QDateTime& now) const;
    QString previousName() const;

    friend bool operator==(const Period& a, const Period& b) = default;
    friend bool operator<(const Period& a, const Period& b) {
        if (a.m_kind != b.m_kind)
            return a.m_kind < b.m_kind;
        if (a.m_start != b.m_start)
            return a.m_start < b.m_start;
        return a.m_end < b.m_end;
    }
    std::size_t hash() const;

private:
    Period(PeriodKind kind, QDate start, QDate end) : m_kind(kind), m_start(start), m_end(end) {}

    PeriodKind m_kind = PeriodKind::week;
    QDate m_start;
    QDate m_end;
};

inline std::size_t qHash(const Period& period, std::size_t seed = 0) noexcept {
    return period.hash() ^ seed;
}

// `date` at 00:00 as cache keys and report rows write zone-less times: "2025-03-01T00:00:00.000".
QString zonelessMidnightText(const QDate& date);

} // namespace verallo
