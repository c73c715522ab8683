/*
 * Renders small tables to PDF and reads the result back with two separate tools: pdftotext, which
 * must be installed, for words and their positions, and Qt's own PDF reader for page count, page
 * size and colours. A test usually goes from render to save to a path that the reading helpers
 * share. Positions are in points from the page's top left in both tools, so a word's box can be
 * used to pick the pixel behind it. Pages count from 1 in the text helpers but from 0 in colourAt.
 * The last tests need no page layout: they check number formatting and what happens when a font is
 * missing.
 */
#include "features/exports/data/pdf_writer.h"

#include "core/errors.h"
#include "support/event_loop.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace verallo;
using namespace verallo::test;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A fixed time, so the footer's "05/03/2026 14:30" can be checked literally.
const QDateTime kGenerated(QDate(2026, 3, 5), QTime(14, 30));
// The header row's fill; kStripe below is the fill of every second row.
const QColor kBlue(0x0A, 0x6C, 0xFF);
const QColor kStripe(0xF2, 0xF2, 0xF7);

// A word as poppler finds it on a page, in points from the page's top left.
struct Word {
    int page = 0;
    QString text;
    QRectF box;
};

class PdfWriterTest : public ::testing::Test {
protected:
    // Loaded anew for each test, since the fixture is rebuilt each time. The folder is removed
    // along with it, so saved paths are good only within one test.
    PdfFonts fonts = loadPdfFonts();
    QTemporaryDir folder;

    QByteArray render(const ExportTable& table) {
        return renderPdf(table, u("Bodega Ñandú"), u("Marzo 2025"), kGenerated, fonts);
    }

    // Every call gets a new file name, so one test can keep several documents. The file is closed
    // when the function returns, which puts all bytes on disk before another process reads them.
    QString save(const QByteArray& pdf) {
        const QString path = folder.filePath(QStringLiteral("table-%1.pdf").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // Blocks for up to a minute. The checks are not fatal: if the program is missing or fails, the
    // test is marked as failed and the text returned may be empty.
    static QString run(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The text of page `page` (from 1) in reading order.
    QString pageText(const QString& path, int page) {
        // The same number as first and last page limits the output to that page, and the final "-"
        // sends it to standard output. The layout option keeps text that stands side by side on
        // one line.
        return run({QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                    QStringLiteral("-")});
    }

    std::vector<Word> words(const QString& path) {
        const QString html = run({QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                  path, QStringLiteral("-")});
        // Matches either a page's opening tag or a whole word, so a single pass sees both in
        // document order. The captured text is still escaped as HTML: a word with "&" would come
        // back as "&amp;".
        static const QRegularExpression tag(QStringLiteral(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        std::vector<Word> found;
        int page = 0;
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const auto match = it.next();
            // The counter goes up before the page's words are read, so the first page is 1.
            if (match.captured(0).startsWith(QLatin1String("<page"))) {
                ++page;
                continue;
            }
            found.push_back({page, match.captured(5),
                             QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                    QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
        }
        return found;
    }

    // Gives the first exact match, on any page when page is 0. Text that repeats, such as a
    // header, needs the page number to be found where it is meant.
    static std::optional<Word> wordOn(const std::vector<Word>& words, const QString& text, int page = 0) {
        for (const Word& word : words)
            if (word.text == text && (page == 0 || word.page == page))
                return word;
        return std::nullopt;
    }

    struct Document {
        int pages = 0;
        QSizeF size;
    };
    // The size is that of the first page and stands for the whole document.
    Document document(const QString& path) {
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
        return {pdf.pageCount(), pdf.pagePointSize(0)};
    }

    // The colour at `point` (points) of page `page` (from 0), drawn at two pixels a point.
    QColor colourAt(const QString& path, int page, QPointF point) {
        QPdfDocument pdf;
        EXPECT_EQ(pdf.load(path), QPdfDocument::Error::None);
        // The image is twice the page's size in points, so the point is doubled as well when it is
        // read: x = 29 is pixel 58.
        const QSizeF size = pdf.pagePointSize(page);
        // The page is drawn over nothing: on paper, what is not painted is white.
        QImage paper((size * 2).toSize(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter painter(&paper);
        painter.drawImage(0, 0, pdf.render(page, paper.size()));
        painter.end();
        return paper.pixelColor((point * 2).toPoint());
    }

    // Allows 4 steps per channel for rendering differences. That still tells a stripe from white
    // paper, which are 13 steps apart in red and green and 8 in blue.
    static bool near(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
               std::abs(a.blue() - b.blue()) <= 4;
    }

private:
    int m_files = 0;
};

// The column count includes the product column. Rows are labelled "fila 000", "fila 001" and so
// on; the padding gives every row number three digits, which the search for row numbers below
// relies on.
ExportTable longTable(int columns, int rows) {
    ExportTable table{u("Ventas"), {}, {}};
    table.headers << u("Producto");
    for (int c = 1; c < columns; ++c)
        table.headers << QStringLiteral("Columna %1").arg(c);
    for (int r = 0; r < rows; ++r) {
        ExportRow row{QStringLiteral("fila %1").arg(r, 3, 10, QLatin1Char('0'))};
        for (int c = 1; c < columns; ++c)
            row << ExportCell(qint64(r * c));
        table.rows << row;
    }
    return table;
}

TEST_F(PdfWriterTest, ALongTableRepeatsItsHeadersOnEveryPageAndCountsThePages) {
    const QString path = save(render(longTable(9, 150)));
    const Document pdf = document(path);
    // Nine columns: A4 across.
    EXPECT_NEAR(pdf.size.width(), 842, 1);
    EXPECT_NEAR(pdf.size.height(), 595, 1);
    // Three pages at least, so there is a page between the first and the last.
    ASSERT_GE(pdf.pages, 3);
    const std::vector<Word> found = words(path);
    std::vector<int> rowsSeen(150, 0);
    for (int page = 1; page <= pdf.pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pageText(path, page);
        EXPECT_TRUE(text.contains(u("Bodega Ñandú")));
        EXPECT_TRUE(text.contains(u("Ventas · Marzo 2025")));
        EXPECT_TRUE(text.contains(u("Columna 8")));
        EXPECT_TRUE(text.contains(u("Verallo · generado el 05/03/2026 14:30")));
        // The total must already be right on the first page, so the number of pages has to be
        // known before any footer is written.
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %2").arg(page).arg(pdf.pages)));
        // The header row stands on the page in blue.
        const std::optional<Word> header = wordOn(found, u("Producto"), page);
        ASSERT_TRUE(header);
        // x = 29 lies inside the row's fill but left of its text, so the pixel shows the
        // background and not a letter. The page is lowered by one because colourAt counts from 0.
        EXPECT_TRUE(near(colourAt(path, page - 1, {29, header->box.center().y()}), kBlue));
    }
    // Every row once, on the pages in order.
    int lastPage = 0;
    // Other cells can hold the same three digits, as row 50 has 50 × 2 = 100. Only words starting
    // left of 80 points count, which is the product column.
    for (int r = 0; r < 150; ++r) {
        const QString number = QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'));
        int seen = 0;
        for (const Word& word : found)
            if (word.text == number && word.box.left() < 80) {
                ++seen;
                EXPECT_GE(word.page, lastPage);
                lastPage = word.page;
            }
        EXPECT_EQ(seen, 1) << "row " << r;
    }
    // The stripes follow the row's place in the table: the first row of page 2 is striped when its index is
    // odd, whatever it is on the page.
    std::optional<Word> first;
    // Finds the topmost row number on page 2. The length and the digit rule out "fila" and the
    // header's "Producto", which stand in the same column.
    for (const Word& word : found)
        if (word.page == 2 && word.box.left() < 80 && word.text.size() == 3 && word.text[0].isDigit() &&
            (!first || word.box.top() < first->box.top()))
            first = word;
    ASSERT_TRUE(first);
    const QColor behind = colourAt(path, 1, {29, first->box.center().y()});
    // The number is the row's index in the table: "045" reads as 45, is odd and must be striped.
    EXPECT_TRUE(near(behind, first->text.toInt() % 2 == 1 ? kStripe : QColor(Qt::white)))
        << first->text.toStdString() << " " << behind.name().toStdString();
}

TEST_F(PdfWriterTest, EightColumnsStandUpright) {
    // Eight is the last column count that stays upright; the nine of the long table turn the page.
    const QString path = save(render(longTable(8, 3)));
    const Document pdf = document(path);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_NEAR(pdf.size.width(), 595, 1);
    EXPECT_NEAR(pdf.size.height(), 842, 1);
}

TEST_F(PdfWriterTest, ATableWithoutRowsSaysSoOnOnePage) {
    const QString path = save(render(ExportTable{u("IPV"), {u("Producto"), u("Importe")}, {}}));
    EXPECT_EQ(document(path).pages, 1);
    const QString text = pageText(path, 1);
    EXPECT_TRUE(text.contains(u("Sin datos en este período.")));
    EXPECT_TRUE(text.contains(u("IPV · Marzo 2025")));
    EXPECT_TRUE(text.contains(u("Página 1 de 1")));
    // No header row without rows.
    EXPECT_FALSE(text.contains(u("Importe")));
}

TEST_F(PdfWriterTest, NumberColumnsAlignRightAndRowsAreStriped) {
    // One column of each kind: text, numbers only, numbers with one text among them, and nothing
    // but empty cells.
    const ExportTable table{u("Ventas"),
                            {u("Producto"), u("Importe"), u("Mixta"), u("Vacía")},
                            {{u("fila 000"), qint64(1), qint64(7), ExportCell()},
                             {u("fila 001"), 1234.5, u("texto"), ExportCell()},
                             {u("fila 002"), qint64(12), qint64(123456), ExportCell()},
                             {u("fila 003"), 0.5, qint64(8), ExportCell()},
                             {u("fila 004"), qint64(99999), qint64(9), ExportCell()}}};
    const QString path = save(render(table));
    const std::vector<Word> found = words(path);
    // Gives one edge of a word, or -1 after a failed check if it is not there, so the remaining
    // comparisons still run. The first match counts: the footer also holds a "1", so the cell's
    // has to come first in the output.
    const auto edge = [&](const char* text, bool right) {
        const std::optional<Word> word = wordOn(found, u(text));
        EXPECT_TRUE(word) << text;
        return word ? (right ? word->box.right() : word->box.left()) : -1.0;
    };
    // Numbers only (and the header over them): one right edge.
    const qreal right = edge("1.234,5", true);
    for (const char* text : {"1", "12", "0,5", "99.999", "Importe"})
        EXPECT_NEAR(edge(text, true), right, 0.8) << text;
    // One text among numbers: the column is text, its cells start at one left edge.
    const qreal left = edge("texto", false);
    // The numbers differ in width, "7" against "123.456", so they could not share a left edge if
    // they were aligned right.
    for (const char* text : {"7", "123.456", "8", "9"})
        EXPECT_NEAR(edge(text, false), left, 0.8) << text;
    // A column of empty cells counts as numbers: its header sits at the table's right edge, 4 points in.
    EXPECT_NEAR(edge("Vacía", true), document(path).size.width() - 28 - 4, 1.5);

    // Counting starts at 0 below the header, so the first row is plain and the odd ones are
    // striped.
    for (const auto& [row, striped] : std::vector<std::pair<const char*, bool>>{
             {"000", false}, {"001", true}, {"002", false}, {"003", true}, {"004", false}}) {
        const std::optional<Word> word = wordOn(found, u(row));
        ASSERT_TRUE(word) << row;
        const QColor behind = colourAt(path, 0, {29, word->box.center().y()});
        EXPECT_TRUE(near(behind, striped ? kStripe : QColor(Qt::white)))
            << row << " " << behind.name().toStdString();
    }
    const std::optional<Word> header = wordOn(found, u("Producto"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(near(colourAt(path, 0, {29, header->box.center().y()}), kBlue));
}

TEST_F(PdfWriterTest, DatesAndLongTextsAreWrittenWhole) {
    const QString note =
        u("Una nota larga que no cabe en su columna y sigue en la línea de abajo sin perderse");
    const ExportTable table{u("Gastos"),
                            {u("Fecha"), u("Concepto"), u("Importe")},
                            {{QDateTime(QDate(2026, 3, 5), QTime(9, 7)), note, 12.5}}};
    const QString path = save(render(table));
    // The note wraps, and the layout text can mix its lines with the cells beside it. Line breaks
    // and runs of spaces are therefore folded into one, and the note is looked for word by word
    // instead of as one sentence.
    const QString text = pageText(path, 1).simplified();
    EXPECT_TRUE(text.contains(u("05/03/2026 09:07")));
    for (const QString& word : note.split(QLatin1Char(' ')))
        EXPECT_TRUE(text.contains(word)) << word.toStdString();
    EXPECT_TRUE(text.contains(u("12,5")));
}

TEST(PdfNumberTextTest, NumbersAreRoundedOnTheirDecimalValueAndGroupedTheSpanishWay) {
    // Two decimals at most, halves away from zero, trailing zeros dropped. A carry can reach the
    // thousands: 999.995 becomes 1000.00 and is written "1.000". A negative that rounds to zero
    // loses its sign, as -0.004 does. 1e21 is beyond a 64-bit integer, so grouping must not go
    // through one.
    const std::vector<std::pair<ExportCell, const char*>> cases = {
        {ExportCell(1234567.891), "1.234.567,89"},
        {ExportCell(qint64(12)), "12"},
        {ExportCell(1234.5), "1.234,5"},
        // As binary floating point these lie just under the half: 1.00499999…, 2.67499999….
        {ExportCell(1.005), "1,01"},
        {ExportCell(2.675), "2,68"},
        {ExportCell(-0.005), "-0,01"},
        {ExportCell(-1234.0), "-1.234"},
        {ExportCell(0.001), "0"},
        {ExportCell(qint64(-1000000)), "-1.000.000"},
        {ExportCell(999.995), "1.000"},
        {ExportCell(-0.004), "0"},
        {ExportCell(0.1), "0,1"},
        {ExportCell(123456.7), "123.456,7"},
        {ExportCell(1e21), "1.000.000.000.000.000.000.000"},
        {ExportCell(qint64(0)), "0"},
    };
    for (const auto& [cell, text] : cases)
        EXPECT_EQ(pdfNumberText(cell), QLatin1String(text)) << cell.cellText().toStdString();
}

TEST(PdfFontsTest, AMissingFontFailsTheDocument) {
    // The first font exists and the second does not: one missing font is enough to fail, and the
    // error reaches the caller through await.
    EXPECT_THROW(
        await(toPdf(ExportTable{u("Ventas"), {u("A")}, {}}, u("Bodega"), u("Marzo 2025"),
                    PdfFontFiles{u(":/assets/fonts/Inter-Regular.otf"), u("/nowhere/Inter-SemiBold.otf")})),
        StateError);
    // The same call with the default fonts succeeds, so the failure above comes from the font
    // path. A PDF is recognised by its first bytes, "%PDF".
    const QByteArray pdf =
        await(toPdf(ExportTable{u("Ventas"), {u("A")}, {{qint64(1)}}}, u("Bodega"), u("Marzo 2025")));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

} // namespace
