#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// Microseconds since the epoch as the local wall time of this device, and back.
QDateTime localTimeOfMicros(qint64 micros);
qint64 microsOfLocalTime(const QDateTime& time);

// "2026-03-05T14:07:09.120" in local time, with three more digits when the microseconds are not zero
// ("2026-03-05T14:07:09.120345"); no zone.
QString localIsoMicros(qint64 micros);
// Reads what localIsoMicros writes, and the other ISO-8601 date-times (with "Z" or an offset they are read in
// their zone, without one as local time); none for anything else.
std::optional<qint64> parseIsoMicros(const QString& text);

} // namespace verallo
