/*
 * Turns a receipt into the byte stream of a ticket printer in two stages. ticketRows() decides
 * what is printed and in which order, as rows that know nothing of paper or bytes; escPosTicket()
 * then lays each row out for the paper and adds the printer commands. In that second stage text is
 * first reduced to characters the printer has and only then measured, wrapped and encoded, so one
 * character of a laid-out line is one byte.
 */
#include "features/printing/data/ticket.h"

#include "core/money/money.h"
#include "features/printing/data/receipt.h"

#include <array>
#include <utility>

namespace verallo {

namespace {

// The letters and signs of code page 850 a Spanish ticket uses, at their positions in the code page.
constexpr std::array<std::pair<char16_t, unsigned char>, 50> kCp850{{
    {u'Ç', 128}, {u'ü', 129}, {u'é', 130}, {u'â', 131}, {u'ä', 132}, {u'à', 133}, {u'ç', 135}, {u'ê', 136},
    {u'ë', 137}, {u'è', 138}, {u'ï', 139}, {u'î', 140}, {u'ì', 141}, {u'Ä', 142}, {u'É', 144}, {u'ô', 147},
    {u'ö', 148}, {u'ò', 149}, {u'û', 150}, {u'ù', 151}, {u'Ö', 153}, {u'Ü', 154}, {u'á', 160}, {u'í', 161},
    {u'ó', 162}, {u'ú', 163}, {u'ñ', 164}, {u'Ñ', 165}, {u'ª', 166}, {u'º', 167}, {u'¿', 168}, {u'¡', 173},
    {u'Á', 181}, {u'Â', 182}, {u'À', 183}, {u'Ê', 210}, {u'Ë', 211}, {u'È', 212}, {u'Í', 214}, {u'Î', 215},
    {u'Ï', 216}, {u'Ì', 222}, {u'Ó', 224}, {u'Ô', 226}, {u'Ò', 227}, {u'Ú', 233}, {u'Û', 234}, {u'Ù', 235},
    {u'°', 248}, {u'·', 250},
}};

// Characters the printer lacks, or that read better spelled out (« » and × exist in the code page).
constexpr std::array<std::pair<char16_t, const char*>, 11> kFallbacks{{
    {u'—', "-"},
    {u'–', "-"},
    {u'×', "x"},
    {u'€', "EUR"},
    {u'“', "\""},
    {u'”', "\""},
    {u'«', "\""},
    {u'»', "\""},
    {u'‘', "'"},
    {u'’', "'"},
    {u'…', "..."},
}};

constexpr char kUnknown = '?';
constexpr char kEsc = 27;
constexpr char kGs = 29;
constexpr char kLineFeed = 10;

std::optional<unsigned char> cp850Byte(char32_t codePoint) {
    for (const auto& [character, byte] : kCp850)
        if (character == codePoint)
            return byte;
    return std::nullopt;
}

const char* fallbackFor(char32_t codePoint) {
    for (const auto& [character, spelling] : kFallbacks)
        if (character == codePoint)
            return spelling;
    return nullptr;
}

bool isPrintableAscii(char32_t codePoint) {
    return codePoint >= 32 && codePoint <= 126;
}

QString padLeft(const QString& text, int width) {
    return QString(std::max(0, width - int(text.size())), QLatin1Char(' ')) + text;
}

// The size is passed along because a command may contain a zero byte, as the cut {29, 'V', 66, 0}
// does; read as a C string it would end one byte short.
QByteArray command(std::initializer_list<char> bytes) {
    return QByteArray(std::data(bytes), qsizetype(bytes.size()));
}

// The text is made printable before it is measured: "€" counts as the three columns of "EUR", not
// as one. A rule row ignores its text.
QStringList rowLines(const TicketRow& row, int columns) {
    if (row.rule)
        return {QString(columns, QLatin1Char('-'))};
    const QString left = printableText(row.left);
    if (!row.right)
        return wrapText(left, columns);
    return pairLines(left, printableText(*row.right), columns);
}

} // namespace

// Optional parts add rows only when the receipt has them: an uncancelled sale of one line with no
// discount, delivery, rate note or change gives eleven rows.
QList<TicketRow> ticketRows(const Receipt& receipt) {
    QList<TicketRow> rows;
    rows << TicketRow{.left = receipt.shopName, .center = true, .bold = true, .big = true};
    rows << TicketRow{.left = receipt.title(), .center = true};
    rows << TicketRow{.left = receipt.date(), .center = true};
    if (receipt.cancelled)
        rows << TicketRow{.left = QStringLiteral("*** VENTA ANULADA ***"), .center = true, .bold = true};
    rows << TicketRow{.rule = true};
    for (const ReceiptLine& line : receipt.lines) {
        rows << TicketRow{.left = Money::qty(line.quantity) + QStringLiteral(" x ") + line.name};
        rows << TicketRow{.left = QStringLiteral("  ") + Money::cup(line.unitPrice),
                          .right = Money::cup(line.total)};
    }
    rows << TicketRow{.rule = true};
    if (receipt.discount && receipt.discount->sign() > 0)
        rows << TicketRow{.left = QStringLiteral("Descuento"),
                          .right = QStringLiteral("-") + Money::cup(*receipt.discount)};
    rows << TicketRow{.left = QStringLiteral("TOTAL"), .right = Money::cup(receipt.total), .bold = true};
    // The fee is dereferenced without a test, so hasDelivery() must imply that deliveryFee is set.
    // TOTAL leaves the fee out: 500 with a fee of 100 prints 500 and then 600.
    if (receipt.hasDelivery()) {
        rows << TicketRow{.left = QStringLiteral("Domicilio (aparte)"),
                          .right = Money::cup(*receipt.deliveryFee)};
        rows << TicketRow{.left = QStringLiteral("Total con domicilio"),
                          .right = Money::cup(receipt.total + *receipt.deliveryFee)};
    }
    if (const auto note = receipt.rateNote()) {
        rows << TicketRow{.left = QStringLiteral("Equivalente"), .right = Money::usd(receipt.usdTotal)};
        rows << TicketRow{.left = *note};
    }
    rows << TicketRow{.left = QStringLiteral("Pago"), .right = receipt.payment()};
    if (receipt.change)
        rows << TicketRow{.left = QStringLiteral("Vuelto"), .right = *receipt.change};
    rows << TicketRow{};
    rows << TicketRow{.left = QStringLiteral("¡Gracias por su compra!"), .center = true, .bold = true};
    return rows;
}

int ticketColumns(int paperMm) {
    return paperMm < 80 ? 32 : 48;
}

// Splits into words first, so runs of white space collapse, then fills the lines greedily. With
// width 5, "ab cdefghij k" gives "ab", "cdefg" and "hij k": a word that is too long starts on a
// new line, and its rest stays open for what follows. The width must be at least 1, or the cutting
// loop would never shorten the word.
QStringList wrapText(const QString& text, int width) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!word.isEmpty())
                words << std::exchange(word, QString());
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words << word;

    QStringList lines;
    QString current;
    for (QString next : words) {
        while (next.size() > width) {
            if (!current.isEmpty())
                lines << std::exchange(current, QString());
            lines << next.left(width);
            next = next.mid(width);
        }
        if (!current.isEmpty() && current.size() + 1 + next.size() <= width) {
            current += QLatin1Char(' ') + next;
            continue;
        }
        if (!current.isEmpty())
            lines << current;
        current = next;
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

QStringList pairLines(const QString& left, const QString& right, int width) {
    // One space must remain between the parts: at width 32, parts of 24 and 7 characters fit with
    // a gap of 1, while 25 and 7 take separate lines.
    if (left.size() + 1 + right.size() <= width) {
        const int gap = std::max(1, width - int(left.size()) - int(right.size()));
        return {left + QString(gap, QLatin1Char(' ')) + right};
    }
    QStringList lines = wrapText(left, width);
    lines << padLeft(right.left(width), width);
    return lines;
}

QString printableText(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Going by code points rather than UTF-16 units turns an emoji stored as a surrogate pair into
    // one "?" instead of two.
    for (const char32_t codePoint : text.toUcs4()) {
        if (isPrintableAscii(codePoint) || cp850Byte(codePoint))
            out.append(QChar(char16_t(codePoint)));
        else if (const char* spelling = fallbackFor(codePoint))
            out.append(QLatin1String(spelling));
        else
            out.append(QLatin1Char(kUnknown));
    }
    return out;
}

QByteArray encodeCp850(const QString& line) {
    QByteArray out;
    out.reserve(line.size());
    // Text that comes from printableText() meets just the first two cases, so its length does not
    // change; the other two serve lines passed in directly.
    for (const char32_t codePoint : line.toUcs4()) {
        if (isPrintableAscii(codePoint))
            out.append(char(codePoint));
        else if (const auto byte = cp850Byte(codePoint))
            out.append(char(*byte));
        else if (const char* spelling = fallbackFor(codePoint))
            out.append(spelling);
        else
            out.append(kUnknown);
    }
    return out;
}

QByteArray escPosTicket(const QList<TicketRow>& rows, int paperMm) {
    const int columns = ticketColumns(paperMm);
    // The reset clears what an earlier job left set, the code page included, so the page is chosen
    // after it.
    QByteArray out = command({kEsc, '@'}) + command({kEsc, 't', 2});
    for (const TicketRow& row : rows) {
        // Each row sets the three modes anew, so bold or centring does not carry over to the next
        // row. Double height leaves the character width alone, so the column count still holds.
        out += command({kEsc, 'a', char(row.center ? 1 : 0)});
        out += command({kEsc, 'E', char(row.bold ? 1 : 0)});
        out += command({kGs, '!', char(row.big ? 1 : 0)});
        for (const QString& line : rowLines(row, columns))
            out += encodeCp850(line) + kLineFeed;
    }
    out += command({kEsc, 'a', 0}) + command({kEsc, 'E', 0}) + command({kGs, '!', 0});
    out += command({kEsc, 'd', 4});
    out += command({kGs, 'V', 66, 0});
    return out;
}

} // namespace verallo
