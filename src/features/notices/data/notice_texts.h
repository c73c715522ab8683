#pragma once

#include "features/notices/data/app_notice.h"

#include <QList>
#include <QString>
#include <QTime>

namespace verallo {

// How old a notice reads on its card, both in microseconds since the epoch: "ahora" under a minute (and for a
// time ahead of `now`), "hace N min" under an hour, "hace N h" since today's local midnight, then "ayer" or
// "hace N días" by calendar days.
QString relativeTime(qint64 atMicros, qint64 nowMicros);

// The groups of the notices screen, by calendar days from the notice's local day to today's.
enum class NoticeDay { Today, Yesterday, Earlier };
NoticeDay noticeDayOf(qint64 atMicros, qint64 nowMicros);
// "Hoy", "Ayer", "Antes".
QString noticeDayName(NoticeDay day);

// The notices of one day group, in the list's order; the screen heads each group with its name.
struct NoticeSection {
    NoticeDay day = NoticeDay::Today;
    QList<AppNotice> notices;
    bool operator==(const NoticeSection&) const = default;
};
// `notices` (newest first) cut where the day group changes from one notice to the next.
QList<NoticeSection> noticeSections(const QList<AppNotice>& notices, qint64 nowMicros);

// A minute of the day as "22:00"; and as a time for the picker.
QString hhmm(int minutes);
QTime timeOfMin(int minutes);

} // namespace verallo
