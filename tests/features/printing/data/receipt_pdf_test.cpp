/*
 * Renders receipts to PDF and examines the result from outside, with poppler's command line tools
 * for text and fonts and QPdfDocument for page count and size. The expected text comes from the
 * receipt's own plain text, reduced to a list of words so that spacing and alignment don't matter.
 * The pdftotext and pdffonts programs must be installed for these tests to pass.
 */
#include "features/printing/data/printers.h"
#include "features/printing/data/receipt.h"
#include "features/printing/data/receipt_pdf.h"

#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// PDF sizes are in points, 72 to the inch of 25.4 mm, so 58 mm is about 164.4 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The amounts agree with each other: 240 + 375 + 1450 is 2065, less the discount of 65 gives 2000,
// and 2000 at 500 per dollar is 4. Accents, the euro sign and a name that itself contains "2 x 3"
// exercise the font and the text comparison.
Receipt fullReceipt() {
    Receipt receipt;
    receipt.shopName = u("Bodega Ñandú");
    receipt.number = 1042;
    receipt.time = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    receipt.lines = {{u("Café con leche"), Decimal(2), Decimal(120), Decimal(240)},
                     {u("Piña colada (ÁÉÍÓÚ ñÑ ¿¡)"), Decimal::parse("1.5"), Decimal(250), Decimal(375)},
                     {u("Tarta € 2 x 3"), Decimal(1), Decimal(1500), Decimal(1450)}};
    receipt.discount = Decimal(65);
    receipt.total = Decimal(2000);
    receipt.usdTotal = Decimal(4);
    receipt.usdRate = Decimal(500);
    receipt.paymentLabel = u("CUP en efectivo");
    receipt.cancelled = true;
    receipt.change = u("380 CUP");
    return receipt;
}

class ReceiptPdfTest : public ::testing::Test {
protected:
    QString save(const QByteArray& pdf) {
        // Every save gets a new number, so several PDFs within one test don't overwrite each
        // other. Returning destroys the QFile, which flushes and closes it before another program
        // opens the path.
        const QString path = folder.filePath(QStringLiteral("receipt-%1.pdf").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        // A program that is missing or hangs fails the test here, after 30 seconds at most for a
        // hang.
        EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0)
            << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The text of the PDF as poppler reads it, in reading order.
    QString text(const QByteArray& pdf) {
        // The final "-" sends the text to standard output, where run() collects it.
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                 QStringLiteral("UTF-8"), save(pdf), QStringLiteral("-")});
    }

    struct Pages {
        int count = 0;
        QSizeF first;
    };
    Pages pages(const QByteArray& pdf) {
        QPdfDocument document;
        EXPECT_EQ(document.load(save(pdf)), QPdfDocument::Error::None);
        return {document.pageCount(), document.pagePointSize(0)};
    }

    QTemporaryDir folder;

private:
    int m_files = 0;
};

// Splitting on runs of white space and dropping empty parts makes column padding and line breaks
// irrelevant, while order and spelling still count.
QStringList words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The plain text as the ticket shows it: the same lines, with an amount set apart from its label instead of
// after ": " or "  =  ", and without the rules and the empty line.
QStringList ticketWords(const QString& plain) {
    // The label has to start the line, so "TOTAL: 2.000 CUP" becomes "TOTAL 2.000 CUP". "Tasa" is
    // not listed, which means its colon is expected in the PDF too.
    static const QRegularExpression label(QStringLiteral("^(Descuento|TOTAL|Equivalente|Pago|Vuelto): "));
    QStringList out;
    for (QString line : plain.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("---")))
            continue;
        // A price line such as "120 CUP  =  240 CUP" becomes "120 CUP 240 CUP".
        line.replace(QStringLiteral("  =  "), QStringLiteral(" "));
        line.replace(label, QStringLiteral("\\1 "));
        out << words(line);
    }
    return out;
}

} // namespace

TEST_F(ReceiptPdfTest, EveryPaperHoldsTheLinesOfThePlainTextReceipt) {
    const Receipt receipt = fullReceipt();
    for (const char* paper : {"58", "80", "a4"}) {
        const QString shown = text(receiptPdf(receipt, QString::fromLatin1(paper)));
        EXPECT_EQ(words(shown), ticketWords(receipt.toText())) << paper << ":\n" << shown.toStdString();
    }
}

TEST_F(ReceiptPdfTest, ThePageIsExactly58Or80MillimetresWideOrA4) {
    const struct {
        const char* paper;
        double widthMm;
    } cases[] = {{"58", 58}, {"80", 80}, {"a4", 210}, {"otro", 80}};
    // The name "otro" stands for any paper the code doesn't know, which is laid out 80 mm wide.
    for (const auto& c : cases) {
        const Pages shape = pages(receiptPdf(fullReceipt(), QString::fromLatin1(c.paper)));
        EXPECT_EQ(shape.count, 1) << c.paper;
        EXPECT_NEAR(shape.first.width(), c.widthMm * kPointsPerMm, 1e-4) << c.paper;
        if (QByteArray(c.paper) == "a4")
            EXPECT_NEAR(shape.first.height(), 297 * kPointsPerMm, 1e-4);
    }
}

TEST_F(ReceiptPdfTest, ATicketPageIsAsLongAsTheTicket) {
    Receipt longer = fullReceipt();
    for (int i = 0; i < 40; ++i)
        longer.lines.append({QStringLiteral("Producto %1").arg(i), Decimal(1), Decimal(10), Decimal(10)});
    const double shortHeight = pages(receiptPdf(fullReceipt(), QStringLiteral("80"))).first.height();
    const Pages tall = pages(receiptPdf(longer, QStringLiteral("80")));
    EXPECT_EQ(tall.count, 1);
    // The 40 added products must add more than 720 points, counted as two rows of 9 points for
    // each.
    EXPECT_GT(tall.first.height(), shortHeight + 40 * 2 * 9);
    // Being taller than an A4 sheet while still one page shows that a ticket isn't cut into
    // sheets.
    EXPECT_GT(tall.first.height(), 297 * kPointsPerMm);
    // On A4 a ticket longer than the page goes on over another page rather than losing its end.
    const QByteArray a4 = receiptPdf(longer, QStringLiteral("a4"));
    EXPECT_EQ(pages(a4).count, 2);
    EXPECT_EQ(words(text(a4)), ticketWords(longer.toText()));
}

TEST_F(ReceiptPdfTest, InterIsEmbeddedInItsTwoWeights) {
    const QString fonts =
        run(QStringLiteral("pdffonts"), {save(receiptPdf(fullReceipt(), QStringLiteral("58")))});
    QStringList embedded;
    // The first two lines of pdffonts output are the column titles and a row of dashes.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = words(line);
        // Columns are counted from the end because the font type may itself contain a space, as in
        // "CID TrueType". The last five are emb, sub, uni and the two numbers of the object ID, so
        // the fifth from the end tells whether the font is embedded. The name is then cut after
        // "+", which drops the prefix of a subset font.
        if (columns.size() >= 5 && columns.at(columns.size() - 5) == QLatin1String("yes"))
            embedded << columns.first().section(QLatin1Char('+'), -1);
    }
    EXPECT_TRUE(embedded.contains(QStringLiteral("Inter-Regular"))) << fonts.toStdString();
    EXPECT_TRUE(embedded.contains(QStringLiteral("Inter-SemiBold"))) << fonts.toStdString();
}

TEST_F(ReceiptPdfTest, TheSaleReceiptOfTheHistoryIsThe80MillimetreTicket) {
    const Json row = Json::parse(R"({
        "sale_number": 5, "sold_at": "2026-03-05T14:30:00Z", "total_cup": 300, "payment_method": "usd_zelle",
        "sale_items": [{"product_name_snapshot": "Jabón", "quantity": 3, "unit_price_cup_snapshot": 100,
                        "line_total_cup": 300}]})");
    const QByteArray pdf = saleReceiptPdf(row, QStringLiteral("Bodega"));
    EXPECT_NEAR(pages(pdf).first.width(), 80 * kPointsPerMm, 1e-4);
    // The same row sent through saleReceipt and receiptPdf with "80" must read the same, so the
    // shortcut can't drift from the general path.
    EXPECT_EQ(text(pdf), text(receiptPdf(saleReceipt(row, QStringLiteral("Bodega")), QStringLiteral("80"))));
    EXPECT_TRUE(text(pdf).contains(u("3 x Jabón")));
}
