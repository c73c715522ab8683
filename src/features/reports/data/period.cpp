/*
 * Works out reporting periods by date arithmetic on a first day and an excluded end. The factories
 * widen a day to the bounds of its week, month or year, and next() and previous() go back through
 * them, so stepped periods stay aligned. Clock time enters only through startWall() and endWall(),
 * on which the UTC texts and the current and future tests rest. The methods return new values and
 * leave the period as it was.
 */
#include "features/reports/data/period.h"

#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "core/time/spanish_dates.h"

#include <QHash>

namespace verallo {

namespace {

// More days than this and the figures come by month.
constexpr int kDailyUpTo = 62;

// The empty case is tested because there is no first character to replace.
QString capitalisedFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// "d 'de' MMM": "28 de abr".
QString dayAndShortMonth(const QDate& day) {
    return QString::number(day.day()) + QStringLiteral(" de ") + spanishShortMonthName(day.month());
}

} // namespace

// The fallback after the switch covers values outside the enum. Changing one of these texts
// changes the cache keys made with it, so entries stored under the old text would no longer be
// found.
QString periodKindName(PeriodKind kind) {
    switch (kind) {
    case PeriodKind::week:
        return QStringLiteral("week");
    case PeriodKind::month:
        return QStringLiteral("month");
    case PeriodKind::year:
        return QStringLiteral("year");
    case PeriodKind::custom:
        return QStringLiteral("custom");
    }
    return QStringLiteral("week");
}

QString zonelessMidnightText(const QDate& date) {
    // The time is fixed text added to the date, so no time zone can shift it.
    return date.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000");
}

Period Period::week(const QDate& day) {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. A Monday moves by 0 days, and a Sunday
    // by 1 - 7 = -6, back to the Monday before it.
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return Period(PeriodKind::week, monday, monday.addDays(7));
}

Period Period::month(const QDate& day) {
    // Months are counted from the first, since addMonths() shortens a day the target month lacks:
    // 31 January plus one month would end in late February.
    const QDate first(day.year(), day.month(), 1);
    return Period(PeriodKind::month, first, first.addMonths(1));
}

Period Period::year(const QDate& day) {
    const QDate first(day.year(), 1, 1);
    return Period(PeriodKind::year, first, first.addYears(1));
}

// The extra day turns an included last day into the excluded end, so the same day given twice
// makes a period of one day.
Period Period::custom(const QDate& first, const QDate& last) {
    return Period(PeriodKind::custom, first, last.addDays(1));
}

Period Period::of(PeriodKind kind, const QDate& day) {
    switch (kind) {
    case PeriodKind::month:
        return month(day);
    case PeriodKind::year:
        return year(day);
    case PeriodKind::week:
    case PeriodKind::custom:
        break;
    }
    return week(day);
}

QDateTime Period::startWall() const {
    return businessWall(m_start);
}

QDateTime Period::endWall() const {
    return businessWall(m_end);
}

QString Period::utcStart() const {
    return utcIsoText(businessUtc(startWall()));
}

QString Period::utcEnd() const {
    return utcIsoText(businessUtc(endWall()));
}

QString Period::boundsKey() const {
    return zonelessMidnightText(m_start) + QLatin1Char(':') + zonelessMidnightText(m_end);
}

int Period::days() const {
    return int(m_start.daysTo(m_end));
}

// The excluded end is already the first day of what follows, so the factory for that day gives the
// next period.
Period Period::next() const {
    switch (m_kind) {
    case PeriodKind::week:
        return week(m_end);
    case PeriodKind::month:
        return month(m_end);
    case PeriodKind::year:
        return year(m_end);
    case PeriodKind::custom:
        break;
    }
    // A custom period moves by its own length: 1 to 15 March is 15 days with its end on the 16th,
    // so the next one is 16 to 30 March.
    return Period(PeriodKind::custom, m_end, m_end.addDays(days()));
}

Period Period::previous() const {
    switch (m_kind) {
    case PeriodKind::week:
        return week(m_start.addDays(-7));
    case PeriodKind::month:
        return month(m_start.addMonths(-1));
    case PeriodKind::year:
        return year(m_start.addYears(-1));
    case PeriodKind::custom:
        break;
    }
    // The old start becomes the excluded end, so the two periods touch without sharing a day:
    // before 16 to 30 March comes 1 to 15 March.
    return Period(PeriodKind::custom, m_start.addDays(-days()), m_start);
}

bool Period::isCurrentAt(const QDateTime& now) const {
    // The start counts and the end does not, so the midnight between two neighbouring periods
    // belongs to the later one alone.
    return now >= startWall() && now < endWall();
}

bool Period::isFutureAt(const QDateTime& now) const {
    return startWall() > now;
}

bool Period::isCurrent() const {
    return isCurrentAt(businessNow());
}

bool Period::isFuture() const {
    return isFutureAt(businessNow());
}

QString Period::granularity() const {
    // A custom period of 62 days still comes by day, and one of 63 by month.
    return m_kind == PeriodKind::year || days() > kDailyUpTo ? QStringLiteral("month")
                                                             : QStringLiteral("day");
}

QList<QDate> Period::buckets() const {
    QList<QDate> starts;
    if (granularity() == QLatin1String("month")) {
        // The first bucket can lie before the period: from 15 January to 20 March, more than 62
        // days, the buckets are 1 January, 1 February and 1 March.
        for (QDate month(m_start.year(), m_start.month(), 1); month < m_end; month = month.addMonths(1))
            starts << month;
        return starts;
    }
    const int count = days();
    starts.reserve(count);
    for (int i = 0; i < count; ++i)
        starts << m_start.addDays(i);
    return starts;
}

QString Period::label() const {
    // Labels name the last included day; with m_end a week from the 3rd to the 9th would read as
    // ending on the 10th.
    const QDate lastDay = last();
    switch (m_kind) {
    case PeriodKind::week:
        if (m_start.month() == lastDay.month() && m_start.year() == lastDay.year())
            return QString::number(m_start.day()) + QChar(0x2013) + QString::number(lastDay.day()) +
                   QStringLiteral(" de ") + spanishMonthName(m_start.month());
        return dayAndShortMonth(m_start) + QStringLiteral(" – ") + dayAndShortMonth(lastDay);
    case PeriodKind::month:
        return capitalisedFirst(spanishMonthName(m_start.month()) + QLatin1Char(' ') +
                                QString::number(m_start.year()));
    case PeriodKind::year:
        return QString::number(m_start.year());
    case PeriodKind::custom:
        break;
    }
    return m_start.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" – ") +
           lastDay.toString(QStringLiteral("dd/MM/yy"));
}

// A current period is still running, so the wording speaks of the same days or stretch of the
// earlier one. Only the name changes: previous() still gives the whole earlier period.
QString Period::previousNameAt(const QDateTime& now) const {
    const bool current = isCurrentAt(now);
    switch (m_kind) {
    case PeriodKind::week:
        return current ? QStringLiteral("los mismos días de la semana anterior")
                       : QStringLiteral("la semana anterior");
    case PeriodKind::month:
        return current ? QStringLiteral("los mismos días del mes anterior")
                       : QStringLiteral("el mes anterior");
    case PeriodKind::year:
        return current ? QStringLiteral("el mismo tramo del año anterior")
                       : QStringLiteral("el año anterior");
    case PeriodKind::custom:
        break;
    }
    return QStringLiteral("el período anterior");
}

QString Period::previousName() const {
    return previousNameAt(businessNow());
}

std::size_t Period::hash() const {
    // These are the fields that equality compares, so equal periods hash alike. The seed stays 0
    // here because qHash() mixes in the caller's.
    return qHashMulti(0, int(m_kind), m_start, m_end);
}

} // namespace verallo
