/*
 * Lays an export table out on A4 pages and paints it as a PDF in memory. toPdf loads the fonts and
 * takes the time, then runs renderPdf on a worker thread. renderPdf first has layOut measure the
 * texts, size the columns, wrap the cells and split the rows into pages; a Painter then draws page
 * by page from that finished Layout. Both steps share the same TextMeasure objects, made for the
 * writer's device, so positions match the measured widths. Failures detected here leave as
 * StateError.
 */
#include "features/exports/data/pdf_writer.h"

#include "core/async/worker_task.h"
#include "core/errors.h"
#include "core/time/clock.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace verallo {

namespace {

// A4 in points.
constexpr qreal kA4Short = 595.28;
constexpr qreal kA4Long = 841.89;
constexpr qreal kMargin = 28;
// Portrait leaves 539.28 points for text, or 67.41 a column with eight columns; from nine on the
// page is turned, which gives 785.89, or about 87 a column.
constexpr int kLandscapeFromColumns = 9;
constexpr qreal kPadX = 4;
constexpr qreal kPadY = 3;
constexpr qreal kHeaderGap = 10;
// Between the last row of a page and its footer.
constexpr qreal kFooterGap = 8;
constexpr qreal kEmptyInset = 20;
constexpr qreal kNameSize = 16;
constexpr qreal kSubtitleSize = 10;
constexpr qreal kTableSize = 8;
constexpr qreal kFooterSize = 8;
constexpr qreal kDefaultSize = 12;
// No column asks for more than this share of the width to keep its longest word whole.
constexpr qreal kWordShare = 0.35;

const QColor kHeaderFill(0x0A, 0x6C, 0xFF);
const QColor kStripe(0xF2, 0xF2, 0xF7);
const QColor kSubtitleColour(0x61, 0x61, 0x61);
const QColor kFooterColour(0x75, 0x75, 0x75);

const QString kEmptyText = QStringLiteral("Sin datos en este período.");

QFont pdfFont(const QString& family, qreal points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    // Inter's contextual alternates give glyphs a text extractor cannot read back, and a shaped run would
    // not measure as the sum of its characters; the exported texts need no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Kerning would make a pair of characters narrower or wider than their two advances, which
    // TextMeasure adds up.
    font.setKerning(false);
    return font;
}

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "dd/MM/yyyy HH:mm" of the fields as given.
QString dayAndTime(const QDateTime& at) {
    const QDate day = at.date();
    const QTime time = at.time();
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QLatin1Char('/') +
           QString::number(day.year()) + QLatin1Char(' ') + twoDigits(time.hour()) + QLatin1Char(':') +
           twoDigits(time.minute());
}

// A cell's text as it is drawn: line breaks kept, tabs as spaces, other control characters dropped.
QString drawnText(const QString& text) {
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            out += QLatin1Char('\n');
            // A CR LF pair counts as one break: "a\r\nb" becomes two lines, not three.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == u'\n') {
            out += QLatin1Char('\n');
        } else if (c == u'\t') {
            out += QLatin1Char(' ');
        } else if (c >= 0x20) {
            out += QChar(c);
        }
    }
    return out;
}

QString cellDisplay(const ExportCell& cell) {
    if (cell.isNumber())
        return pdfNumberText(cell);
    if (cell.isDateTime())
        return dayAndTime(cell.dateTime());
    if (cell.isText())
        return drawnText(cell.text());
    return QString();
}

// Widths of texts in one font. Without shaping or kerning a run is as wide as its characters' advances
// together, so those are kept per character and a text is measured by adding them; texts with characters
// outside that rule (surrogate pairs, combining marks) are measured whole.
class TextMeasure {
public:
    // One slot for each UTF-16 unit, 65536 floats or 256 KB a font; -1 marks a character not
    // measured yet, since 0 can be a real advance.
    TextMeasure(const QFont& font, QPaintDevice* device)
        : m_font(font), m_metrics(font, device), m_advances(0x10000, -1.0f) {}

    const QFont& font() const { return m_font; }
    qreal lineHeight() const { return m_metrics.height(); }
    qreal ascent() const { return m_metrics.ascent(); }

    // Fills the cache as it goes, so an instance must not be used by two threads at once.
    qreal width(QStringView text) {
        qreal sum = 0;
        for (const QChar c : text) {
            if (c.isSurrogate() || c.isMark())
                return m_metrics.horizontalAdvance(text.toString());
            float& advance = m_advances[c.unicode()];
            if (advance < 0)
                advance = float(m_metrics.horizontalAdvance(c));
            sum += advance;
        }
        return sum;
    }

    // The widest word of `text` (its parts between spaces and line breaks).
    qreal widestWord(QStringView text) {
        qreal widest = 0;
        qsizetype start = 0;
        // Runs one step past the last character so that the final word is closed too; the size
        // test comes first, so that step reads no character.
        for (qsizetype i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\n')) {
                if (i > start)
                    widest = std::max(widest, width(text.mid(start, i - start)));
                start = i + 1;
            }
        return widest;
    }

    // `text` in lines no wider than `room`: broken at spaces where it can, inside a word that alone is too
    // wide, and at every line break.
    QStringList wrap(const QString& text, qreal room) {
        QStringList lines;
        // Empty parts are kept, so "a\n\nb" gives three lines with a blank one between.
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QString line;
            qreal lineWidth = 0;
            const qreal space = width(u" ");
            // Several spaces in a row split into empty words: inside a line they come back as
            // spaces, at its start they vanish.
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const qreal wordWidth = width(word);
                if (!line.isEmpty()) {
                    // With room 50, a space of 3 and words of 20, 25 and 30, the first two share a
                    // line at 48; the third would reach 81 and starts a new one.
                    if (lineWidth + space + wordWidth <= room) {
                        line += QLatin1Char(' ') + word;
                        lineWidth += space + wordWidth;
                        continue;
                    }
                    lines << line;
                    line.clear();
                    lineWidth = 0;
                }
                if (wordWidth <= room) {
                    line = word;
                    lineWidth = wordWidth;
                    continue;
                }
                // A word wider than the cell goes on character by character.
                for (const QChar c : word) {
                    const qreal w = width(QStringView(&c, 1));
                    // The test for an empty line lets a line take at least one character, even
                    // where the room is narrower than that character. The last piece stays open,
                    // and the next word may join it.
                    if (!line.isEmpty() && lineWidth + w > room) {
                        lines << line;
                        line.clear();
                        lineWidth = 0;
                    }
                    line += c;
                    lineWidth += w;
                }
            }
            // Pushed even when empty, which keeps blank lines and makes the result hold at least
            // one line.
            lines << line;
        }
        return lines;
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    std::vector<float> m_advances;
};

// natural is the width that keeps the column's texts unwrapped, word the width meant to keep its
// longest word whole, both with padding; width is what sizeColumns grants.
struct Column {
    qreal natural = 0;
    qreal word = 0;
    qreal width = 0;
    bool numeric = false;
};

// Every text of the table measured, the columns' widths, the rows' heights and where the pages break:
// everything the painting needs, so that the footer can count the pages before the first one is drawn.
struct Layout {
    qreal pageWidth = kA4Short;
    qreal pageHeight = kA4Long;
    qreal textWidth = 0;
    qreal bodyTop = 0;
    qreal bodyBottom = 0;
    std::vector<Column> columns;
    int columnCount = 0;
    QStringList headers;
    std::vector<QStringList> headerLines;
    qreal headerRowHeight = 0;
    // Row-major, columnCount per row.
    std::vector<QString> texts;
    // Without padding; -1 marks a text with line breaks, and an empty cell stays at 0.
    std::vector<float> widths;
    // The lines of the cells that do not fit on one line, by index into texts.
    std::unordered_map<size_t, QStringList> wrapped;
    std::vector<float> rowHeights;
    // [first, end) rows of each page.
    std::vector<std::pair<int, int>> pages;
};

// Shares the text width out among the columns; in the three cases below the column widths add up
// to that width, apart from rounding.
void sizeColumns(Layout& layout) {
    qreal natural = 0;
    qreal words = 0;
    for (Column& column : layout.columns) {
        // Keeps natural - word from being negative in the last case, and so the sum of the words
        // no greater than the sum of the naturals.
        column.word = std::min(column.word, column.natural);
        natural += column.natural;
        words += column.word;
    }
    const qreal room = layout.textWidth;
    // There is space to spare, so the columns grow in proportion: naturals of 100 and 150 in a
    // room of 500 become 200 and 300.
    if (natural <= room) {
        for (Column& column : layout.columns)
            column.width = natural > 0 ? column.natural * room / natural : room / layout.columnCount;
        return;
    }
    // The longest words leave nothing to share out, so the columns shrink in proportion: words of
    // 200 and 400 in a room of 500 become about 167 and 333, and wrap may then break inside words.
    if (words >= room) {
        for (Column& column : layout.columns)
            column.width = column.word * room / words;
        return;
    }
    // Each column keeps its widest word; what is left goes to the columns that would wrap, by how much.
    const qreal extra = room - words;
    // With room 500, words 100 and 200 and naturals 100 and 600, extra is 200: the first column
    // stays at 100 and the second gets 400. The divisor is positive here, because natural is above
    // room and words below it.
    for (Column& column : layout.columns)
        column.width = column.word + extra * (column.natural - column.word) / (natural - words);
}

// The steps depend on each other in this order: wrapping needs the final column widths, row
// heights need the wrapped lines, and page breaks need the row heights and the header row's
// height. The name, subtitle and footer measures contribute just their line heights.
Layout layOut(const ExportTable& table, TextMeasure& regular, TextMeasure& semiBold, TextMeasure& name,
              TextMeasure& subtitle, TextMeasure& footer) {
    Layout layout;
    layout.columnCount = int(table.headers.size());
    // Must turn the page on the same condition as renderPdf, or the drawing would not match the
    // paper.
    if (layout.columnCount >= kLandscapeFromColumns)
        std::swap(layout.pageWidth, layout.pageHeight);
    layout.textWidth = layout.pageWidth - 2 * kMargin;
    layout.bodyTop = kMargin + name.lineHeight() + subtitle.lineHeight() + kHeaderGap;
    layout.bodyBottom = layout.pageHeight - kMargin - footer.lineHeight() - kFooterGap;
    // One page with no rows, so the footer still counts 1 of 1; the columns stay unmeasured, and
    // renderPdf draws the empty text in place of the table.
    if (table.rows.isEmpty()) {
        layout.pages.push_back({0, 0});
        return layout;
    }

    const int columns = layout.columnCount;
    const qreal padding = 2 * kPadX;
    layout.columns.resize(size_t(columns));
    for (int c = 0; c < columns; ++c) {
        Column& column = layout.columns[size_t(c)];
        column.numeric = isNumericColumn(table, c);
        const QString header = drawnText(table.headers[c]);
        layout.headers << header;
        column.natural =
            semiBold.width(QString(header).replace(QLatin1Char('\n'), QLatin1Char(' '))) + padding;
        column.word = semiBold.widestWord(header) + padding;
    }
    const size_t cells = size_t(table.rows.size()) * size_t(columns);
    layout.texts.resize(cells);
    layout.widths.resize(cells);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const ExportRow& row = table.rows[r];
        // A short row leaves its last cells blank, and cells beyond the headers are not laid out.
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const size_t index = size_t(r) * size_t(columns) + size_t(c);
            QString text = cellDisplay(row[c]);
            if (text.isEmpty())
                continue;
            Column& column = layout.columns[size_t(c)];
            if (text.contains(QLatin1Char('\n'))) {
                // Always laid out in lines; its natural width is its widest line's.
                layout.widths[index] = -1;
                qreal widest = 0;
                for (const QString& line : text.split(QLatin1Char('\n')))
                    widest = std::max(widest, regular.width(line));
                column.natural = std::max(column.natural, widest + padding);
                column.word = std::max(column.word, regular.widestWord(text) + padding);
            } else {
                const qreal width = regular.width(text);
                layout.widths[index] = float(width);
                column.natural = std::max(column.natural, width + padding);
                column.word =
                    std::max(column.word,
                             (text.contains(QLatin1Char(' ')) ? regular.widestWord(text) : width) + padding);
            }
            layout.texts[index] = std::move(text);
        }
    }
    // In portrait the cap is 188.748 points, so one long code cannot squeeze the other columns; a
    // longer word is broken by wrap where the column ends up too narrow.
    for (Column& column : layout.columns)
        column.word = std::min(column.word, layout.textWidth * kWordShare);
    sizeColumns(layout);

    const qreal lineHeight = regular.lineHeight();
    int headerLines = 1;
    for (int c = 0; c < columns; ++c) {
        const qreal room = std::max<qreal>(1, layout.columns[size_t(c)].width - padding);
        const QString& header = layout.headers[c];
        QStringList lines = (semiBold.width(header) <= room && !header.contains(QLatin1Char('\n')))
                                ? QStringList{header}
                                : semiBold.wrap(header, room);
        headerLines = std::max(headerLines, int(lines.size()));
        layout.headerLines.push_back(std::move(lines));
    }
    layout.headerRowHeight = headerLines * semiBold.lineHeight() + 2 * kPadY;

    layout.rowHeights.resize(size_t(table.rows.size()));
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        int lines = 1;
        for (int c = 0; c < columns; ++c) {
            const size_t index = size_t(r) * size_t(columns) + size_t(c);
            const QString& text = layout.texts[index];
            if (text.isEmpty())
                continue;
            const qreal room = std::max<qreal>(1, layout.columns[size_t(c)].width - padding);
            // The mark of -1 fails the first test, so a text with line breaks goes on to wrap even
            // when it is narrow.
            if (layout.widths[index] >= 0 && layout.widths[index] <= room)
                continue;
            QStringList split = regular.wrap(text, room);
            lines = std::max(lines, int(split.size()));
            // Presence in this map is what tells Painter::rows to draw separate lines instead of
            // the text.
            layout.wrapped.emplace(index, std::move(split));
        }
        layout.rowHeights[size_t(r)] = float(lines * lineHeight + 2 * kPadY);
    }

    const qreal firstRowTop = layout.bodyTop + layout.headerRowHeight;
    int first = 0;
    qreal y = firstRowTop;
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const qreal height = layout.rowHeights[size_t(r)];
        // A page takes its first row however tall, so no empty page arises and a row is not split.
        // With rows of 40 between 100 and 200, the third would end at 220 and opens page two: {0,
        // 2} and {2, 3}.
        if (r > first && y + height > layout.bodyBottom) {
            layout.pages.push_back({first, r});
            first = r;
            y = firstRowTop;
        }
        y += height;
    }
    layout.pages.push_back({first, int(table.rows.size())});
    return layout;
}

// Holds references, so the QPainter, the Layout and the two measures must outlive it. The methods
// read the layout without changing it, and each sets the font and pen for its text, since the
// previous one leaves its own behind.
class Painter {
public:
    Painter(QPainter& painter, const Layout& layout, TextMeasure& regular, TextMeasure& semiBold)
        : m_painter(painter), m_layout(layout), m_regular(regular), m_semiBold(semiBold) {}

    void pageHeader(TextMeasure& name, TextMeasure& subtitle, const QString& businessName,
                    const QString& line) {
        const qreal width = m_layout.textWidth;
        m_painter.setFont(name.font());
        m_painter.setPen(Qt::black);
        // drawText at a point takes the baseline, hence the ascent. layOut reserved one line for
        // the name, so a longer one is cut with an ellipsis instead of wrapped.
        m_painter.drawText(
            QPointF(kMargin, kMargin + name.ascent()),
            QFontMetricsF(name.font(), m_painter.device())
                .elidedText(drawnText(businessName).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                            Qt::ElideRight, width));
        m_painter.setFont(subtitle.font());
        m_painter.setPen(kSubtitleColour);
        m_painter.drawText(QPointF(kMargin, kMargin + name.lineHeight() + subtitle.ascent()),
                           QFontMetricsF(subtitle.font(), m_painter.device())
                               .elidedText(drawnText(line).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                           Qt::ElideRight, width));
    }

    void footer(TextMeasure& footer, const QString& left, const QString& right) {
        m_painter.setFont(footer.font());
        m_painter.setPen(kFooterColour);
        // The footer's line box sits on the bottom margin; its baseline is one ascent below the
        // top of that box.
        const qreal baseline = m_layout.pageHeight - kMargin - footer.lineHeight() + footer.ascent();
        m_painter.drawText(QPointF(kMargin, baseline), left);
        m_painter.drawText(QPointF(kMargin + m_layout.textWidth - footer.width(right), baseline), right);
    }

    void headerRow(qreal top) {
        const qreal height = m_layout.headerRowHeight;
        m_painter.fillRect(QRectF(kMargin, top, m_layout.textWidth, height), kHeaderFill);
        m_painter.setFont(m_semiBold.font());
        m_painter.setPen(Qt::white);
        const qreal lineHeight = m_semiBold.lineHeight();
        qreal x = kMargin;
        for (int c = 0; c < m_layout.columnCount; ++c) {
            const Column& column = m_layout.columns[size_t(c)];
            const QStringList& lines = m_layout.headerLines[size_t(c)];
            // Centres the lines in the row: in a row of 26 with lines of 10, two lines start 3
            // below the top, a single one 8.
            qreal y = top + (height - lines.size() * lineHeight) / 2 + m_semiBold.ascent();
            for (const QString& line : lines) {
                const qreal width = m_semiBold.width(line);
                // A numeric column's header lines up with its right-aligned numbers; the others
                // are centred.
                const qreal left =
                    column.numeric ? x + column.width - kPadX - width : x + (column.width - width) / 2;
                m_painter.drawText(QPointF(left, y), line);
                y += lineHeight;
            }
            x += column.width;
        }
    }

    void rows(int first, int end, qreal top) {
        const int columns = m_layout.columnCount;
        const qreal lineHeight = m_regular.lineHeight();
        const qreal ascent = m_regular.ascent();
        // The stripes follow the row's place in the table, not on the page; the page's all go in one call.
        QList<QRectF> stripes;
        qreal y = top;
        for (int r = first; r < end; ++r) {
            const qreal height = m_layout.rowHeights[size_t(r)];
            if (r % 2 == 1)
                stripes.append(QRectF(kMargin, y, m_layout.textWidth, height));
            y += height;
        }
        if (!stripes.isEmpty()) {
            // Without this the rectangles would be outlined in the pen left over from the header
            // row.
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(kStripe);
            m_painter.drawRects(stripes.constData(), int(stripes.size()));
            m_painter.setBrush(Qt::NoBrush);
        }
        m_painter.setFont(m_regular.font());
        m_painter.setPen(Qt::black);
        // A second pass with the same heights, after the stripes, which would otherwise cover the
        // text.
        y = top;
        for (int r = first; r < end; ++r) {
            const qreal height = m_layout.rowHeights[size_t(r)];
            qreal x = kMargin;
            for (int c = 0; c < columns; ++c) {
                const Column& column = m_layout.columns[size_t(c)];
                const size_t index = size_t(r) * size_t(columns) + size_t(c);
                const QString& text = m_layout.texts[index];
                if (!text.isEmpty()) {
                    const auto wrapped = m_layout.wrapped.find(index);
                    if (wrapped == m_layout.wrapped.end()) {
                        // Where a neighbour makes the row taller, numbers sit in its middle and
                        // texts at its top.
                        const qreal baseline =
                            column.numeric ? y + (height - lineHeight) / 2 + ascent : y + kPadY + ascent;
                        const qreal left = column.numeric
                                               ? x + column.width - kPadX - qreal(m_layout.widths[index])
                                               : x + kPadX;
                        m_painter.drawText(QPointF(left, baseline), text);
                    } else {
                        const QStringList& lines = wrapped->second;
                        qreal baseline = column.numeric
                                             ? y + (height - lines.size() * lineHeight) / 2 + ascent
                                             : y + kPadY + ascent;
                        for (const QString& line : lines) {
                            const qreal left =
                                column.numeric ? x + column.width - kPadX - m_regular.width(line) : x + kPadX;
                            m_painter.drawText(QPointF(left, baseline), line);
                            baseline += lineHeight;
                        }
                    }
                }
                x += column.width;
            }
            y += height;
        }
    }

    // The columns were not laid out for a table without rows, so this text is wrapped by QPainter
    // itself, in a box inset by 20 points from the body.
    void emptyText(const PdfFonts& fonts) {
        const QFont font = pdfFont(fonts.regular, kDefaultSize, false);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        const QRectF box(kMargin + kEmptyInset, m_layout.bodyTop + kEmptyInset,
                         m_layout.textWidth - 2 * kEmptyInset,
                         m_layout.bodyBottom - m_layout.bodyTop - 2 * kEmptyInset);
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kEmptyText);
    }

private:
    QPainter& m_painter;
    const Layout& m_layout;
    TextMeasure& m_regular;
    TextMeasure& m_semiBold;
};

// Returns the family name Qt gives the font in the file. The map has no lock, so calls must not
// overlap; toPdf makes them before its worker starts.
QString registeredFamily(const QString& path) {
    // A file is registered once per run: registering it again would add a second copy of the same family.
    static QHash<QString, QString> families;
    // Read even for a known path, so a file that has since disappeared or become empty still
    // raises FONT_MISSING.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("FONT_MISSING"));
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("FONT_MISSING"));
    const auto known = families.constFind(path);
    if (known != families.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw StateError(QStringLiteral("FONT_MISSING"));
    // Stored after success only, so a failed file is tried again on the next call.
    families.insert(path, names.front());
    return names.front();
}

} // namespace

PdfFonts loadPdfFonts(const PdfFontFiles& files) {
    return {registeredFamily(files.regular), registeredFamily(files.semiBold)};
}

// Empty cells and missing ones do not decide, so a column with nothing in it counts as numeric as
// long as the table has rows. A single text or date-time makes it false.
bool isNumericColumn(const ExportTable& table, int column) {
    if (table.rows.isEmpty())
        return false;
    for (const ExportRow& row : table.rows) {
        if (column >= row.size())
            continue;
        const ExportCell& cell = row[column];
        if (!cell.isEmpty() && !cell.isNumber())
            return false;
    }
    return true;
}

// Gives at most two decimals, a decimal comma and points between thousands: 1234.565 becomes
// "1.234,57", 12.5 becomes "12,5" and 3 stays "3".
QString pdfNumberText(const ExportCell& cell) {
    if (!cell.isNumber())
        return cell.cellText();
    // The plain decimal text is the number's exact decimal value: rounding its digits is rounding that
    // value, half away from zero, with no floating point in between (and no big-number arithmetic, which a
    // sales table of twenty thousand rows would feel).
    const QString plain = cell.cellText();
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(plain).mid(negative ? 1 : 0);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = (point < 0 ? digits : digits.left(point)).toString();
    QString cents = point < 0 ? QString() : digits.mid(point + 1).toString();
    if (cents.size() > 2) {
        // The third decimal alone decides: from 5 up, the digits after it cannot bring the value
        // below the half.
        const bool up = cents[2] >= QLatin1Char('5');
        cents.truncate(2);
        if (up) {
            // Carry through the two decimals and on into the whole part.
            QString all = whole + cents;
            // 999.995 leaves 99999 here; the nines turn to zeros, a 1 goes in front, and 100000
            // splits into 1000 and 00, shown as 1.000.
            qsizetype i = all.size() - 1;
            while (i >= 0 && all[i] == QLatin1Char('9'))
                all[i--] = QLatin1Char('0');
            if (i < 0)
                all.prepend(QLatin1Char('1'));
            else
                all[i] = QChar(all[i].unicode() + 1);
            whole = all.left(all.size() - 2);
            cents = all.right(2);
        }
    }
    while (cents.endsWith(QLatin1Char('0')))
        cents.chop(1);
    // -0.004 rounds to nothing and loses its sign.
    const bool zero = cents.isEmpty() && whole.count(QLatin1Char('0')) == whole.size();
    QString text;
    text.reserve(whole.size() + whole.size() / 3 + cents.size() + 2);
    if (negative && !zero)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A point goes in where the digits still to come are a multiple of three: in 1234567
        // before the 2 and the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += QLatin1Char('.');
        text += whole[i];
    }
    if (!cents.isEmpty())
        text += QLatin1Char(',') + cents;
    return text;
}

// Finds the fonts by family name, so loadPdfFonts must have registered them first; Qt would
// replace an unknown family without an error. The document is built whole in memory before it is
// returned.
QByteArray renderPdf(const ExportTable& table, const QString& businessName, const QString& subtitle,
                     const QDateTime& generatedAt, const PdfFonts& fonts) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // One unit is then one point, the unit of the layout's constants. It comes before the
        // measures, whose metrics depend on the device's resolution.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Verallo"));
        writer.setTitle(table.title);
        const bool landscape = table.headers.size() >= kLandscapeFromColumns;
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF()));

        TextMeasure regular(pdfFont(fonts.regular, kTableSize, false), &writer);
        TextMeasure semiBold(pdfFont(fonts.semiBold, kTableSize, true), &writer);
        TextMeasure name(pdfFont(fonts.semiBold, kNameSize, true), &writer);
        TextMeasure subtitleText(pdfFont(fonts.regular, kSubtitleSize, false), &writer);
        TextMeasure footer(pdfFont(fonts.regular, kFooterSize, false), &writer);
        // Done before painting, so that page 1 can already say how many pages there are.
        const Layout layout = layOut(table, regular, semiBold, name, subtitleText, footer);

        // Declared after the writer, so on an exception it is destroyed first, while its device
        // still exists.
        QPainter painter;
        if (!painter.begin(&writer))
            throw StateError(QStringLiteral("No se pudo escribir el PDF"));
        Painter draw(painter, layout, regular, semiBold);
        const QString headerLine = table.title + QStringLiteral(" · ") + subtitle;
        const QString generated = QStringLiteral("Verallo · generado el ") + dayAndTime(generatedAt);
        const int pageCount = int(layout.pages.size());
        for (int page = 0; page < pageCount; ++page) {
            // The first page exists once painting has begun; a new one is asked for from the
            // second on.
            if (page > 0 && !writer.newPage())
                throw StateError(QStringLiteral("No se pudo escribir el PDF"));
            draw.pageHeader(name, subtitleText, businessName, headerLine);
            if (table.rows.isEmpty()) {
                draw.emptyText(fonts);
            } else {
                draw.headerRow(layout.bodyTop);
                const auto [first, end] = layout.pages[size_t(page)];
                draw.rows(first, end, layout.bodyTop + layout.headerRowHeight);
            }
            draw.footer(footer, generated, QStringLiteral("Página %1 de %2").arg(page + 1).arg(pageCount));
        }
        // Ended explicitly so that a failure can be noticed; the destructor would not report it.
        if (!painter.end())
            throw StateError(QStringLiteral("No se pudo escribir el PDF"));
    }
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("No se pudo escribir el PDF"));
    return bytes;
}

// The parameters are taken by value because the coroutine may go on after its caller's arguments
// are gone; the table and texts are then moved into the worker's function.
QCoro::Task<QByteArray> toPdf(ExportTable table, QString businessName, QString subtitle, PdfFontFiles files) {
    const PdfFonts fonts = loadPdfFonts(files);
    // Taken once here, so the pages share one time, and it is the start of the rendering rather
    // than its end.
    const QDateTime now = appClock().now().toLocalTime();
    co_return co_await onWorkerThread<QByteArray>(
        [table = std::move(table), businessName = std::move(businessName), subtitle = std::move(subtitle),
         now, fonts] { return renderPdf(table, businessName, subtitle, now, fonts); });
}

} // namespace verallo
