/*
 * Words a notice's age for display, splits a list into day groups and formats minutes of the day.
 * Ages and groups both rest on calendarDaysBetween, and the current time is passed in, so one call
 * uses a single moment throughout.
 */
#include "features/notices/data/notice_texts.h"

#include "features/notices/data/app_notice.h"

namespace verallo {

namespace {

constexpr qint64 kMinute = 60'000'000;
constexpr qint64 kHour = 60 * kMinute;

// Counts changes of local date, not spans of 24 hours: from 23:59 to 00:01 is one day.
qint64 calendarDaysBetween(qint64 fromMicros, qint64 toMicros) {
    return localTimeOfMicros(fromMicros).date().daysTo(localTimeOfMicros(toMicros).date());
}

} // namespace

QString relativeTime(qint64 atMicros, qint64 nowMicros) {
    const qint64 age = nowMicros - atMicros;
    if (age < kMinute)
        return QStringLiteral("ahora");
    // Tested before the date, so a notice from 23:50 read at 00:10 says 20 minutes although
    // noticeDayOf already puts it under yesterday.
    if (age < kHour)
        return QStringLiteral("hace %1 min").arg(age / kMinute);
    const qint64 days = calendarDaysBetween(atMicros, nowMicros);
    if (days <= 0)
        return QStringLiteral("hace %1 h").arg(age / kHour);
    if (days == 1)
        return QStringLiteral("ayer");
    return QStringLiteral("hace %1 días").arg(days);
}

NoticeDay noticeDayOf(qint64 atMicros, qint64 nowMicros) {
    const qint64 days = calendarDaysBetween(atMicros, nowMicros);
    if (days < 1)
        return NoticeDay::Today;
    return days == 1 ? NoticeDay::Yesterday : NoticeDay::Earlier;
}

QString noticeDayName(NoticeDay day) {
    switch (day) {
    case NoticeDay::Today:
        return QStringLiteral("Hoy");
    case NoticeDay::Yesterday:
        return QStringLiteral("Ayer");
    case NoticeDay::Earlier:
        break;
    }
    return QStringLiteral("Antes");
}

QList<NoticeSection> noticeSections(const QList<AppNotice>& notices, qint64 nowMicros) {
    QList<NoticeSection> sections;
    for (const AppNotice& notice : notices) {
        const NoticeDay day = noticeDayOf(notice.atMicros, nowMicros);
        // Only the last group is compared, so a list that is out of order can give the same day
        // twice.
        if (sections.isEmpty() || sections.last().day != day)
            sections.append(NoticeSection{day, {}});
        sections.last().notices << notice;
    }
    return sections;
}

QString hhmm(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QTime timeOfMin(int minutes) {
    // 1320 gives 22:00. The minute must lie from 0 to 1439, since QTime is invalid for hour 24.
    return QTime(minutes / 60, minutes % 60);
}

} // namespace verallo
