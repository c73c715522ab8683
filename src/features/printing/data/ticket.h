#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

struct Receipt;

// One row of a printed ticket, whatever prints it.
struct TicketRow {
    // A horizontal rule; `left` is then empty.
    bool rule = false;
    // The text, or its left part when `right` is present.
    QString left;
    // A right-aligned part (an amount).
    std::optional<QString> right;
    bool center = false;
    bool bold = false;
    // Double height.
    bool big = false;

    bool operator==(const TicketRow&) const = default;
};

// The layout of a receipt's ticket, in print order.
QList<TicketRow> ticketRows(const Receipt& receipt);

// Character columns of a paper `paperMm` wide: 32 below 80 mm, else 48.
int ticketColumns(int paperMm);

// Lines of at most `width` characters, broken at white space; a longer word is cut. An empty or blank text
// gives one empty line.
QStringList wrapText(const QString& text, int width);

// `left` and `right` on one line of `width`, right flush; when they do not fit, `left` wrapped and then
// `right` alone, right-aligned (cut to `width`).
QStringList pairLines(const QString& left, const QString& right, int width);

// `text` in the characters the ticket printer can print, one character per printed byte: the characters of
// code page 850 that the encoder knows stay, the fallbacks are spelled out ("€" → "EUR") and every other
// character, control characters included, becomes "?". Ticket layout measures this form, so a substitution
// never shifts a column.
QString printableText(const QString& text);

// One line in code page 850: printable ASCII as it is, the accented letters and signs of the table as their
// byte, the fallbacks as their ASCII spelling, and anything else as "?" (63). Control characters never pass,
// so no text can smuggle a printer command.
QByteArray encodeCp850(const QString& line);

// The ESC/POS stream of a ticket for paper `paperMm` wide: initialise, code page 850, each row with its
// justification, emphasis and size, then reset, feed and a partial cut.
QByteArray escPosTicket(const QList<TicketRow>& rows, int paperMm);

} // namespace verallo
