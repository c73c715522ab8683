#pragma once

#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <variant>

namespace verallo {

// One value of an exported table: empty, a number (an integer or a floating-point one), a date-time or a
// text. The writers tell numbers from everything else: a number is a number cell in a spreadsheet, has a
// decimal comma in CSV and is right-aligned in a PDF.
class ExportCell {
public:
    ExportCell() = default;
    ExportCell(int value) : m_value(qint64(value)) {}
    ExportCell(qint64 value) : m_value(value) {}
    ExportCell(double value) : m_value(value) {}
    // Its date() and time() are what is written, whatever its zone: pass the wall time meant.
    ExportCell(QDateTime value) : m_value(std::move(value)) {}
    ExportCell(QString value) : m_value(std::move(value)) {}
    ExportCell(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}

    // An exact amount or quantity as a plain number, through its shortest decimal text (never through
    // arithmetic on floating point): an integer when it has no fraction (1500.00 gives 1500), else the double
    // that text reads as (12.50 gives 12.5).
    static ExportCell number(const Decimal& value);

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isInteger() const { return std::holds_alternative<qint64>(m_value); }
    bool isReal() const { return std::holds_alternative<double>(m_value); }
    bool isDateTime() const { return std::holds_alternative<QDateTime>(m_value); }
    bool isText() const { return std::holds_alternative<QString>(m_value); }

    qint64 integer() const { return std::get<qint64>(m_value); }
    double real() const { return std::get<double>(m_value); }
    const QDateTime& dateTime() const { return std::get<QDateTime>(m_value); }
    const QString& text() const { return std::get<QString>(m_value); }

    // The one text both spreadsheet writers give a cell: "" for empty, "2026-03-09 14:05" for a date-time,
    // a text unchanged, an integer in plain digits and a double in the shortest form that reads back to the
    // same value, "." before the decimals and never an exponent ("12.5", "0.0001").
    QString cellText() const;

    bool operator==(const ExportCell& other) const = default;

private:
    std::variant<std::monostate, qint64, double, QDateTime, QString> m_value;
};

using ExportRow = QList<ExportCell>;

// What every exported file is made from: a title (the sheet's name, the first half of a PDF's subtitle and of
// the share subject), the column headers and the rows, each with one cell per header.
struct ExportTable {
    QString title;
    QStringList headers;
    QList<ExportRow> rows;

    bool operator==(const ExportTable& other) const = default;
};

// The shortest plain decimal text of `value` that reads back to it: "12.5", "3", "-0.25",
// "100000000000000000000".
QString shortestNumberText(double value);

} // namespace verallo
