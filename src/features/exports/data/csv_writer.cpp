/*
 * Turns an ExportTable into the bytes of a CSV file, building it in one QString that is encoded at
 * the end. Headers and text cells pass through the formula check first and the quoting step
 * second, so an added apostrophe ends up inside the quotes. Numbers, dates and empty cells go
 * straight to the quoting step.
 */
#include "features/exports/data/csv_writer.h"

namespace verallo {

namespace {

bool looksLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

void appendField(QString& out, QString field) {
    const bool quoted = field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
                        field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quoted) {
        out += field;
        return;
    }
    // Inner quotes are doubled before the outer pair is added, so the enclosing ones stay single:
    // a;"b" becomes "a;""b""".
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out += QLatin1Char('"');
    out += field;
    out += QLatin1Char('"');
}

void appendText(QString& out, const QString& text) {
    appendField(out, looksLikeFormula(text) ? QLatin1Char('\'') + text : text);
}

void appendCell(QString& out, const ExportCell& cell) {
    if (cell.isNumber()) {
        // A number skips the formula check: -3.5 comes out as -3,5 with no apostrophe in front,
        // which would turn it into text.
        QString number = cell.cellText();
        number.replace(QLatin1Char('.'), QLatin1Char(','));
        appendField(out, number);
    } else if (cell.isText()) {
        appendText(out, cell.text());
    } else {
        // Dates and empty cells are never formulas.
        appendField(out, cell.cellText());
    }
}

} // namespace

QByteArray toCsv(const ExportTable& table) {
    QString out;
    out.reserve(64 * (table.rows.size() + 1));
    for (qsizetype c = 0; c < table.headers.size(); ++c) {
        if (c > 0)
            out += QLatin1Char(';');
        appendText(out, table.headers[c]);
    }
    out += QLatin1Char('\n');
    for (const ExportRow& row : table.rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char(';');
            appendCell(out, row[c]);
        }
        out += QLatin1Char('\n');
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + out.toUtf8();
}

} // namespace verallo
