#include "features/printing/data/receipt_pdf.h"

#include "app/theme/fonts.h"
#include "core/errors.h"
#include "features/printing/data/receipt.h"
#include "features/printing/data/ticket.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <vector>

namespace verallo {

namespace {

constexpr qreal kPointsPerMm = 72.0 / 25.4;
constexpr qreal kRuleBand = 16;
constexpr qreal kRuleWidth = 0.5;
// Between the left part of a row and its amount.
constexpr qreal kPairGap = 6;

// Page, margins and column in points; no height for a page as long as the ticket.
struct PaperFormat {
    qreal pageWidth;
    std::optional<qreal> pageHeight;
    qreal margin;
    qreal columnWidth;
    qreal baseSize;

    qreal columnLeft() const { return (pageWidth - columnWidth) / 2; }
};

PaperFormat formatFor(const QString& paper) {
    if (paper == QLatin1String("a4"))
        return {210 * kPointsPerMm, 297 * kPointsPerMm, 20 * kPointsPerMm, 100 * kPointsPerMm, 9};
    const qreal widthMm = paper == QLatin1String("58") ? 58 : 80;
    const qreal marginMm = paper == QLatin1String("58") ? 3 : 6;
    return {widthMm * kPointsPerMm, std::nullopt, marginMm * kPointsPerMm,
            (widthMm - 2 * marginMm) * kPointsPerMm, paper == QLatin1String("58") ? 8.0 : 9.0};
}

QFont rowFont(const TicketRow& row, qreal baseSize) {
    QFont font(kInterFamily);
    font.setPointSizeF(row.big ? baseSize + 4 : row.bold ? baseSize + 2 : baseSize);
    font.setWeight(row.bold ? QFont::DemiBold : QFont::Normal);
    // Inter's contextual alternates turn "2 x 3" into a times sign and raise brackets next to capitals:
    // glyphs a text extractor cannot read back. Latin text needs no shaping.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

struct LaidText {
    std::shared_ptr<QTextLayout> layout;
    qreal height = 0;
};

LaidText layText(const QString& text, const QFont& font, qreal width, Qt::Alignment alignment,
                 QPaintDevice* device) {
    LaidText laid{std::make_shared<QTextLayout>(text, font, device)};
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
    }
    laid.layout->endLayout();
    laid.height = std::max(laid.height, QFontMetricsF(font, device).height());
    return laid;
}

qreal naturalWidth(const QString& text, const QFont& font, QPaintDevice* device) {
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

// One ticket row laid out in the column: its height and how to draw it with its top-left at a point.
struct Block {
    qreal height;
    std::function<void(QPainter&, QPointF)> draw;
};

Block ruleBlock(qreal width) {
    return {kRuleBand, [width](QPainter& painter, QPointF at) {
                painter.setPen(QPen(Qt::black, kRuleWidth));
                const qreal y = at.y() + kRuleBand / 2;
                painter.drawLine(QPointF(at.x(), y), QPointF(at.x() + width, y));
            }};
}

Block rowBlock(const TicketRow& row, const PaperFormat& format, QPaintDevice* device) {
    if (row.rule)
        return ruleBlock(format.columnWidth);
    const QFont font = rowFont(row, format.baseSize);
    if (!row.right) {
        const LaidText text = layText(row.left, font, format.columnWidth,
                                      row.center ? Qt::AlignHCenter : Qt::AlignLeft, device);
        return {text.height, [text](QPainter& painter, QPointF at) { text.layout->draw(&painter, at); }};
    }
    // The amount keeps its natural width (up to most of the column); the label wraps in what is left.
    const qreal rightWidth = std::min(naturalWidth(*row.right, font, device) + 1, format.columnWidth * 0.6);
    const qreal leftWidth = format.columnWidth - rightWidth - kPairGap;
    const LaidText left = layText(row.left, font, leftWidth, Qt::AlignLeft, device);
    const LaidText right = layText(*row.right, font, rightWidth, Qt::AlignRight, device);
    const qreal height = std::max(left.height, right.height);
    const qreal rightX = format.columnWidth - rightWidth;
    return {height, [left, right, height, rightX](QPainter& painter, QPointF at) {
                left.layout->draw(&painter, at + QPointF(0, (height - left.height) / 2));
                right.layout->draw(&painter, at + QPointF(rightX, (height - right.height) / 2));
            }};
}

// Qt keeps page sizes in whole points, so a 58 mm page would come out 57.86 mm wide. The media box is
// written with six decimals; the exact size has as many characters, so the cross-reference offsets stay
// right when it is put in place.
void setExactMediaBox(QByteArray& pdf, qreal width, std::optional<qreal> height) {
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox \[0 0 ([0-9]+\.[0-9]+) ([0-9]+\.[0-9]+)\])"));
    QString text = QString::fromLatin1(pdf);
    const auto replaceNumber = [&text](qsizetype start, const QString& old, qreal exact) {
        const qsizetype decimals = old.size() - old.indexOf(QLatin1Char('.')) - 1;
        const QString replacement = QString::number(exact, 'f', int(decimals));
        if (replacement.size() == old.size())
            text.replace(start, old.size(), replacement);
    };
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        replaceNumber(match.capturedStart(1), match.captured(1), width);
        if (height)
            replaceNumber(match.capturedStart(2), match.captured(2), *height);
    }
    pdf = text.toLatin1();
}

std::vector<Block> layBlocks(const Receipt& receipt, const PaperFormat& format, QPaintDevice* metrics,
                             qreal& contentHeight) {
    std::vector<Block> blocks;
    contentHeight = 0;
    for (const TicketRow& row : ticketRows(receipt)) {
        blocks.push_back(rowBlock(row, format, metrics));
        contentHeight += blocks.back().height;
    }
    return blocks;
}

// Draws `blocks` down the column from the top margin; on a page `pageHeight` points high a row that does not
// fit above the bottom margin goes to the next page (`newPage`) rather than being lost or cut.
void paintBlocks(QPainter& painter, const std::vector<Block>& blocks, const PaperFormat& format,
                 std::optional<qreal> pageHeight, const std::function<void()>& newPage) {
    painter.setRenderHint(QPainter::Antialiasing);
    qreal y = format.margin;
    for (const Block& block : blocks) {
        if (pageHeight && y > format.margin && y + block.height > *pageHeight - format.margin) {
            newPage();
            y = format.margin;
        }
        painter.setPen(Qt::black);
        block.draw(painter, QPointF(format.columnLeft(), y));
        y += block.height;
    }
}

} // namespace

QByteArray receiptPdf(const Receipt& receipt, const QString& paper) {
    loadAppFonts();
    const PaperFormat format = formatFor(paper);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(receipt.title());
        writer.setCreator(QStringLiteral("Verallo"));

        qreal contentHeight = 0;
        const std::vector<Block> blocks = layBlocks(receipt, format, &writer, contentHeight);
        const qreal pageHeight = format.pageHeight.value_or(contentHeight + 2 * format.margin);
        writer.setPageSize(QPageSize(QSizeF(format.pageWidth, pageHeight), QPageSize::Point, QString(),
                                     QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF());

        QPainter painter(&writer);
        paintBlocks(painter, blocks, format, format.pageHeight, [&writer] { writer.newPage(); });
    }
    setExactMediaBox(bytes, format.pageWidth, format.pageHeight);
    return bytes;
}

void paintReceipt(QPagedPaintDevice& device, const Receipt& receipt, const QString& paper) {
    loadAppFonts();
    const PaperFormat format = formatFor(paper);
    // Laid out in points, as for the PDF, then drawn to the device's scale: the text stays text.
    QImage points(1, 1, QImage::Format_ARGB32);
    points.setDotsPerMeterX(qRound(72 / 0.0254));
    points.setDotsPerMeterY(qRound(72 / 0.0254));
    qreal contentHeight = 0;
    const std::vector<Block> blocks = layBlocks(receipt, format, &points, contentHeight);

    QPainter painter;
    if (!painter.begin(&device))
        throw StateError(QStringLiteral("PRINTER_FAILED: the printer cannot be opened"));
    // The ticket fills the sheet's printable width and goes on over further sheets when it is longer.
    const qreal scale = device.width() / format.pageWidth;
    painter.scale(scale, scale);
    const qreal sheetHeight = device.height() / scale;
    paintBlocks(painter, blocks, format, sheetHeight, [&device] { device.newPage(); });
    painter.end();
}

QByteArray saleReceiptPdf(const Json& saleRow, const QString& businessName) {
    return receiptPdf(saleReceipt(saleRow, businessName), QStringLiteral("80"));
}

} // namespace verallo
