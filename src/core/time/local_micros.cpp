/*
 * Converts between microsecond counts and local date-times or ISO text. QDateTime holds only
 * milliseconds, so the count is split: whole milliseconds go through QDateTime and the finer
 * digits are handled beside it as an integer.
 */
#include "core/time/local_micros.h"

#include <QRegularExpression>

namespace verallo {

namespace {

// Rounds toward negative infinity, where plain division rounds toward zero: -1500 by 1000 gives
// -2, not -1. The divisor must not be zero.
qint64 floorDiv(qint64 value, qint64 by) {
    return value / by - ((value % by != 0 && (value < 0) != (by < 0)) ? 1 : 0);
}

} // namespace

QDateTime localTimeOfMicros(qint64 micros) {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::LocalTime);
}

qint64 microsOfLocalTime(const QDateTime& time) {
    return time.toMSecsSinceEpoch() * 1000;
}

QString localIsoMicros(qint64 micros) {
    QString text = localTimeOfMicros(micros).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Flooring keeps this within 0 to 999 before the epoch too: -1500 is -2 ms plus 500.
    const qint64 extra = micros - floorDiv(micros, 1000) * 1000;
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<qint64> parseIsoMicros(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"
                       R"((Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A missing seconds group is captured as empty text, which toInt reads as 0.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Digits past the sixth are below a microsecond.
    const QString fraction = (match.captured(7) + QStringLiteral("000000")).left(6);
    // Zero padding sets the scale: "5" becomes "500000", half a second.
    const qint64 fractionMicros = fraction.toLongLong();
    const QString zone = match.captured(8);
    QDateTime instant;
    if (zone.isEmpty()) {
        instant = QDateTime(date, time, Qt::LocalTime);
    } else if (zone == QLatin1String("Z")) {
        instant = QDateTime(date, time, Qt::UTC);
    } else {
        // Without the colon, "-05:30" and "-0530" read alike: 5 h 30 min, giving -19800 seconds.
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        instant = QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
    }
    if (!instant.isValid())
        return std::nullopt;
    return instant.toMSecsSinceEpoch() * 1000 + fractionMicros;
}

} // namespace verallo
