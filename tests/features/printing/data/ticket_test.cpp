/*
 * Pins the printed ticket at every stage: paper width to columns, wrapping and two-part lines,
 * conversion to CP850 bytes, a receipt turned into rows, and rows turned into the ESC/POS byte
 * stream. awkwardReceipt() feeds the row, stream and width tests, so changing it shifts their
 * expected values. The stream tests write each expected row as a Row and let stream() add the
 * command bytes, then compare byte for byte. The last test has no expected text: it cuts the
 * command bytes off by fixed lengths and measures what remains.
 */
#include "core/money/money.h"
#include "features/printing/data/receipt.h"
#include "features/printing/data/ticket.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace verallo;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Standard strings compare directly with the brace-written lists and show up readably when an
// expectation fails.
std::vector<std::string> lines(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& line : list)
        out.push_back(line.toStdString());
    return out;
}

// Copies by length, so the zero bytes inside printer commands take part in the comparison.
std::string bytes(const QByteArray& data) {
    return data.toStdString();
}

// The count must not be negative: the cast would turn it into a huge length and the constructor
// would throw.
std::string spaces(int count) {
    return std::string(size_t(count), ' ');
}

// A sale whose names and texts carry what a ticket printer cannot take as it is: accented letters and
// inverted marks (single bytes of the code page), "€" (spelled "EUR"), emoji ("?") and control characters
// that would be printer commands.
Receipt awkwardReceipt() {
    Receipt receipt;
    receipt.shopName = u("Bodega Ñandú");
    receipt.number = 37;
    receipt.time = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    // Each line holds name, quantity, unit price and line total. The half unit at 1000 makes 500
    // and has to print with a decimal comma, as "0,5 x".
    receipt.lines = {
        {u("Café con leche"), Decimal(2), Decimal(120), Decimal(240)},
        {u("Piña colada (ÁÉÍÓÚ ñÑ ¿¡)"), Decimal(1), Decimal(250), Decimal(250)},
        {u("Tarta de queso y guayaba €"), Decimal::parse("0.5"), Decimal(1000), Decimal(500)},
        {u("Helado 😀"), Decimal(3), Decimal(100), Decimal(300)},
        {u("Ron\x1b@añejo\x1dV"), Decimal(1), Decimal(1500), Decimal(1500)},
    };
    // The amounts are set by hand but agree with each other: the lines add up to 240 + 250 + 500 +
    // 300 + 1500 = 2790, less 90 gives 2700, and at 500 CUP per dollar that is 5.4.
    receipt.discount = Decimal(90);
    receipt.total = Decimal(2700);
    receipt.usdTotal = Decimal::parse("5.4");
    receipt.usdRate = Decimal(500);
    receipt.paymentLabel = u("Euros 💶");
    receipt.change = u("10 €");
    return receipt;
}

// One row as the printer receives it: justification, emphasis and size, then its lines.
struct Row {
    // The values go into the commands as they are: 0 is left and 1 is centred.
    int align;
    int bold;
    // In the GS ! command a value of 1 doubles the height only, so a big line still has the normal
    // number of columns.
    int big;
    std::vector<std::string> lines;
};

// Builds the expected bytes: reset the printer and select code page 2 (CP850), then each row's
// settings and its lines, each ended by a line feed, and at the end settings back to zero, a feed
// of four lines and a cut.
std::string stream(const std::vector<Row>& rows) {
    std::string out = "\x1b@\x1bt\x02";
    for (const Row& row : rows) {
        // The braces append a list of characters with a known length, so the zero that means "off"
        // is kept; a plain C string would end there.
        out += {'\x1b', 'a', char(row.align), '\x1b', 'E', char(row.bold), '\x1d', '!', char(row.big)};
        for (const std::string& line : row.lines)
            out += line + "\n";
    }
    out += {'\x1b', 'a', 0, '\x1b', 'E', 0, '\x1d', '!', 0, '\x1b', 'd', 4, '\x1d', 'V', 66, 0};
    return out;
}

} // namespace

TEST(Ticket, ColumnsFollowThePaperWidth) {
    // 79 and 80 stand on both sides of the step from 32 to 48 columns, and 112 shows that wider
    // paper gains no more.
    for (const auto& [mm, columns] :
         std::vector<std::pair<int, int>>{{58, 32}, {79, 32}, {80, 48}, {112, 48}})
        EXPECT_EQ(ticketColumns(mm), columns) << mm;
}

TEST(Ticket, WrapText) {
    const std::string word70(70, 'w');
    // Empty or blank text still gives one empty line, so a blank row still feeds the paper. A word
    // as long as the width stays whole. A longer one is cut, 70 letters into 32 + 32 + 6, and the
    // last six share their line with the words that follow. In the last case "uno dos" fills the 7
    // columns exactly.
    const struct {
        QString text;
        int width;
        std::vector<std::string> expected;
    } cases[] = {
        {QString(), 32, {""}},
        {QStringLiteral("  \t \n "), 32, {""}},
        {QString(32, QLatin1Char('a')), 32, {std::string(32, 'a')}},
        {QStringLiteral("hola ") + QString(32, QLatin1Char('a')) + QStringLiteral(" y"),
         32,
         {"hola", std::string(32, 'a'), "y"}},
        {QString::fromStdString(word70) + QStringLiteral(" corto fin"),
         32,
         {std::string(32, 'w'), std::string(32, 'w'), "wwwwww corto fin"}},
        {QStringLiteral("  uno   dos\ttres  "), 7, {"uno dos", "tres"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines(wrapText(c.text, c.width)), c.expected) << c.text.toStdString();
}

TEST(Ticket, PairLines) {
    // The gap fills the width exactly: 5 + 18 + 9 = 32.
    EXPECT_EQ(lines(pairLines(QStringLiteral("TOTAL"), QStringLiteral("1.500 CUP"), 32)),
              std::vector<std::string>{"TOTAL" + spaces(18) + "1.500 CUP"});
    // The leading blanks of a unit price stay.
    EXPECT_EQ(lines(pairLines(QStringLiteral("  120 CUP"), QStringLiteral("240 CUP"), 32)),
              std::vector<std::string>{"  120 CUP" + spaces(16) + "240 CUP"});
    // These 35 characters wrap after "del". The amount would fit beside "cliente", but once the
    // left part wraps it gets a line of its own, pushed right: 25 + 7 = 32.
    const QString longLeft = QStringLiteral("Domicilio hasta la casa del cliente");
    EXPECT_EQ(lines(pairLines(longLeft, QStringLiteral("150 CUP"), 32)),
              (std::vector<std::string>{"Domicilio hasta la casa del", "cliente", spaces(25) + "150 CUP"}));
    // A right part wider than the paper is cut, not wrapped: 32 of the 40 letters remain.
    EXPECT_EQ(lines(pairLines(QStringLiteral("Pago"), QString(40, QLatin1Char('r')), 32)),
              (std::vector<std::string>{"Pago", std::string(32, 'r')}));
}

TEST(Ticket, EncodeCp850) {
    // Some literals are split in two because a hex escape swallows every hex digit after it: \xa4
    // followed directly by "a" would be read as one number. An emoji gives a single "?", although
    // it takes two UTF-16 units, and tab, carriage return and line feed are replaced like any
    // other control character.
    const struct {
        // A view with an explicit length lets one case hold a zero byte in the middle of its 16
        // bytes.
        std::string_view text;
        std::string expected;
    } cases[] = {
        {"Piña colada (ÁÉÍÓÚ ñÑ ¿¡)", "Pi\xa4"
                                      "a colada (\xb5\x90\xd6\xe0\xe9 \xa4\xa5 \xa8\xad)"},
        {"Çüéâäàçêëèïîì ÄÉôöòûùÖÜ",
         "\x80\x81\x82\x83\x84\x85\x87\x88\x89\x8a\x8b\x8c\x8d \x8e\x90\x93\x94\x95\x96\x97\x99\x9a"},
        {"ªº°·ÂÀÊËÈÎÏÌÔÒÛÙ", "\xa6\xa7\xf8\xfa\xb6\xb7\xd2\xd3\xd4\xd7\xd8\xde\xe2\xe3\xea\xeb"},
        {"€5 — 6–7 2×3 “a” «b» ‘c’ d…", "EUR5 - 6-7 2x3 \"a\" \"b\" 'c' d..."},
        {"😀", "?"},
        {"å ø £ ß ╔ ñ", "? ? ? ? ? \xa4"},
        {std::string_view("a\x1b@b\x1dV\x00"
                          "c\td\re\nf\x7fg",
                          16),
         "a?@b?V?c?d?e?f?g"},
        {"~ !", "~ !"},
    };
    for (const auto& c : cases) {
        // Pointer and size are passed together, because reading up to the terminator would stop at
        // the zero byte.
        const QString text = QString::fromUtf8(c.text.data(), qsizetype(c.text.size()));
        EXPECT_EQ(bytes(encodeCp850(text)), c.expected) << c.text;
    }
    EXPECT_EQ(bytes(encodeCp850(QString(QChar(0)))), "?");
}

TEST(Ticket, RowsOfAReceipt) {
    Receipt receipt = awkwardReceipt();
    receipt.cancelled = true;
    receipt.pending = true;
    receipt.deliveryFee = Decimal(150);
    // The total stays at 2700 although the one line left is worth 240, so the rows must take it
    // from the receipt rather than add up the lines.
    receipt.lines = {receipt.lines.first()};
    // The order of the rows counts too. The delivery fee stays out of TOTAL and is added in a
    // later row, 2700 + 150 = 2850, while the dollar equivalent still belongs to the 2700. Emoji
    // and "€" are untouched here, since they are replaced only when the rows are encoded.
    const QList<TicketRow> expected{
        {.left = u("Bodega Ñandú"), .center = true, .bold = true, .big = true},
        {.left = u("Venta N.º 37"), .center = true},
        {.left = u("05/03/2026 14:30"), .center = true},
        {.left = u("*** VENTA ANULADA ***"), .center = true, .bold = true},
        {.rule = true},
        {.left = u("2 x Café con leche")},
        {.left = u("  120 CUP"), .right = u("240 CUP")},
        {.rule = true},
        {.left = u("Descuento"), .right = u("-90 CUP")},
        {.left = u("TOTAL"), .right = u("2.700 CUP"), .bold = true},
        {.left = u("Domicilio (aparte)"), .right = u("150 CUP")},
        {.left = u("Total con domicilio"), .right = u("2.850 CUP")},
        {.left = u("Equivalente"), .right = u("5,40 USD")},
        {.left = u("Tasa: 500 CUP por USD (elTOQUE, referencial)")},
        {.left = u("Pago"), .right = u("Euros 💶 (pendiente)")},
        {.left = u("Vuelto"), .right = u("10 €")},
        {},
        {.left = u("¡Gracias por su compra!"), .center = true, .bold = true},
    };
    const QList<TicketRow> rows = ticketRows(receipt);
    // Stops on a different size, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i << ": " << rows[i].left.toStdString();
}

TEST(Ticket, EscPosStreamFor58mm) {
    // At 32 columns two texts wrap: "guayaba" ends at column 30, so a blank and "EUR" would reach
    // 34, and the whole rate line would need 44. The rows for a cancelled sale and for delivery
    // are absent because this receipt does not set them.
    const std::vector<Row> expected{
        {1,
         1,
         1,
         {"Bodega \xa5"
          "and\xa3"}},
        {1,
         0,
         0,
         {"Venta N.\xa7"
          " 37"}},
        {1, 0, 0, {"05/03/2026 14:30"}},
        {0, 0, 0, {"--------------------------------"}},
        {0,
         0,
         0,
         {"2 x Caf\x82"
          " con leche"}},
        {0, 0, 0, {"  120 CUP                240 CUP"}},
        {0,
         0,
         0,
         {"1 x Pi\xa4"
          "a colada (\xb5\x90\xd6\xe0\xe9 \xa4\xa5 \xa8\xad)"}},
        {0, 0, 0, {"  250 CUP                250 CUP"}},
        // "€" is measured as the "EUR" it prints as, so the word moves to the next line whole.
        {0, 0, 0, {"0,5 x Tarta de queso y guayaba", "EUR"}},
        {0, 0, 0, {"  1.000 CUP              500 CUP"}},
        {0, 0, 0, {"3 x Helado ?"}},
        {0, 0, 0, {"  100 CUP                300 CUP"}},
        // ESC @ and GS V inside a name arrive as "?@" and "?V": text, never a reset or a cut.
        {0,
         0,
         0,
         {"1 x Ron?@a\xa4"
          "ejo?V"}},
        {0, 0, 0, {"  1.500 CUP            1.500 CUP"}},
        {0, 0, 0, {"--------------------------------"}},
        {0, 0, 0, {"Descuento                -90 CUP"}},
        {0, 1, 0, {"TOTAL                  2.700 CUP"}},
        {0, 0, 0, {"Equivalente             5,40 USD"}},
        {0, 0, 0, {"Tasa: 500 CUP por USD (elTOQUE,", "referencial)"}},
        {0, 0, 0, {"Pago                     Euros ?"}},
        {0, 0, 0, {"Vuelto                    10 EUR"}},
        {0, 0, 0, {""}},
        {1,
         1,
         0,
         {"\xad"
          "Gracias por su compra!"}},
    };
    EXPECT_EQ(bytes(escPosTicket(ticketRows(awkwardReceipt()), 58)), stream(expected));
}

TEST(Ticket, EscPosStreamFor80mm) {
    const std::string rule(48, '-');
    // At 48 columns the texts that wrapped on the narrow paper fit on one line, and the gaps grow
    // by 16. The emoji in the payment label is padded as the one "?" it prints as: 4 + 37 + 7 =
    // 48.
    const std::vector<Row> expected{
        {1,
         1,
         1,
         {"Bodega \xa5"
          "and\xa3"}},
        {1,
         0,
         0,
         {"Venta N.\xa7"
          " 37"}},
        {1, 0, 0, {"05/03/2026 14:30"}},
        {0, 0, 0, {rule}},
        {0,
         0,
         0,
         {"2 x Caf\x82"
          " con leche"}},
        {0, 0, 0, {"  120 CUP" + spaces(32) + "240 CUP"}},
        {0,
         0,
         0,
         {"1 x Pi\xa4"
          "a colada (\xb5\x90\xd6\xe0\xe9 \xa4\xa5 \xa8\xad)"}},
        {0, 0, 0, {"  250 CUP" + spaces(32) + "250 CUP"}},
        {0, 0, 0, {"0,5 x Tarta de queso y guayaba EUR"}},
        {0, 0, 0, {"  1.000 CUP" + spaces(30) + "500 CUP"}},
        {0, 0, 0, {"3 x Helado ?"}},
        {0, 0, 0, {"  100 CUP" + spaces(32) + "300 CUP"}},
        {0,
         0,
         0,
         {"1 x Ron?@a\xa4"
          "ejo?V"}},
        {0, 0, 0, {"  1.500 CUP" + spaces(28) + "1.500 CUP"}},
        {0, 0, 0, {rule}},
        {0, 0, 0, {"Descuento" + spaces(32) + "-90 CUP"}},
        {0, 1, 0, {"TOTAL" + spaces(34) + "2.700 CUP"}},
        {0, 0, 0, {"Equivalente" + spaces(29) + "5,40 USD"}},
        {0, 0, 0, {"Tasa: 500 CUP por USD (elTOQUE, referencial)"}},
        {0, 0, 0, {"Pago" + spaces(37) + "Euros ?"}},
        {0, 0, 0, {"Vuelto" + spaces(36) + "10 EUR"}},
        {0, 0, 0, {""}},
        {1,
         1,
         0,
         {"\xad"
          "Gracias por su compra!"}},
    };
    EXPECT_EQ(bytes(escPosTicket(ticketRows(awkwardReceipt()), 80)), stream(expected));
}

// Whatever the text, no printed line runs past the paper and every two-part line ends at its last column.
TEST(Ticket, NoPrintedLineIsWiderThanThePaper) {
    Receipt receipt = awkwardReceipt();
    // Each "€" takes three columns once printed and each emoji one, though it is two UTF-16 units,
    // so a width measured on the raw text would be wrong in both directions.
    receipt.shopName = u("€€€€€€€€€€€€€€€€€€€€ 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    receipt.paymentLabel = u("Pago en €, “dólares” y … 😀😀😀😀");
    receipt.change = u("1.000 € — 5 £");
    for (const int mm : {58, 80}) {
        const int columns = ticketColumns(mm);
        for (const TicketRow& row : ticketRows(receipt)) {
            // Each row is printed alone, so that its lines sit between command bytes of a fixed
            // length.
            const QByteArray printed = escPosTicket({row}, mm);
            // Between the row's 14 command bytes and the 16 closing ones: its lines.
            const QByteArray body = printed.mid(14, printed.size() - 14 - 16);
            // Drops the final line feed first; otherwise the split would end in an empty piece and
            // last() would miss the real last line.
            const QList<QByteArray> rowLines = body.chopped(1).split('\n');
            for (const QByteArray& line : rowLines) {
                EXPECT_LE(line.size(), columns) << mm << " mm: " << line.toStdString();
                // Without the cast, accented letters could count as negative where char is signed,
                // and fail the check.
                for (const char byte : line)
                    EXPECT_GE(static_cast<unsigned char>(byte), 32) << line.toStdString();
            }
            // Only the last line has to reach the edge: when the left part wraps, the lines before
            // it may be shorter.
            if (row.right && !rowLines.isEmpty())
                EXPECT_EQ(rowLines.last().size(), columns) << mm << " mm: " << rowLines.last().toStdString();
        }
    }
}
