/*
 * Turns exact amounts into table cells and cells into plain text. ExportCell::number chooses
 * between an integer and a double, and cellText later writes whichever kind of value it finds,
 * using shortestNumberText for doubles.
 */
#include "features/exports/data/export_table.h"

#include <QLocale>

#include <charconv>
#include <limits>
#include <system_error>

namespace verallo {

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString shortestNumberText(double value) {
    // The fixed form with no precision is the shortest one that reads back to the same double; a whole value
    // has no point. 309 integer digits and a sign fit.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // A negative zero would otherwise show its sign.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

ExportCell ExportCell::number(const Decimal& value) {
    constexpr qint64 kMost = std::numeric_limits<qint64>::max();
    // The range is tested before toInt64, so a whole amount above 9223372036854775807 takes the
    // double path below instead of being forced into 64 bits.
    if (value.isInteger() && value.abs() <= Decimal(static_cast<long long>(kMost)))
        return ExportCell(qint64(value.toInt64()));
    const std::string text = value.toStdString();
    double read = 0;
    // from_chars ignores the locale, so the point in 12.5 is read as the decimal mark everywhere.
    std::from_chars(text.data(), text.data() + text.size(), read);
    return ExportCell(read);
}

QString ExportCell::cellText() const {
    if (isInteger())
        return QString::number(integer());
    if (isReal())
        return shortestNumberText(real());
    if (isDateTime()) {
        const QDate day = dateTime().date();
        const QTime time = dateTime().time();
        return QString::number(day.year()) + QLatin1Char('-') + twoDigits(day.month()) + QLatin1Char('-') +
               twoDigits(day.day()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') +
               twoDigits(time.minute());
    }
    if (isText())
        return text();
    return QString();
}

} // namespace verallo
