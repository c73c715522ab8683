// A year of 10,000 sales (one to three items each) exported as the export screen does: the sales table
// read from the server's rows, then written as CSV, XLSX and PDF. In the same run, as baselines, the same
// cells written as plain CSV text with no formatting (for CSV and XLSX), and the same cell texts drawn at
// the same places on QPdfWriter pages with no table logic (for PDF). Prints the median time of each, each
// ratio, and whether the ratios are at most 2 (CSV), 3 (XLSX) and 1.5 (PDF).

#include "features/exports/data/csv_writer.h"
#include "features/exports/data/export_data.h"
#include "features/exports/data/pdf_writer.h"
#include "features/exports/data/xlsx_writer.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;

namespace {

constexpr int kSales = 10000;
constexpr int kDefaultRounds = 5;
constexpr double kCsvGoal = 2;
constexpr double kXlsxGoal = 3;
constexpr double kPdfGoal = 1.5;

const char* const kProducts[] = {
    "Refresco de cola 355 ml", "Arroz",         "Frijoles negros", "Aceite vegetal 1 L",
    "Café molido 250 g",       "Jabón de baño", "Piña en almíbar", "Galletas dulces"};
const char* const kMethods[] = {"cup_cash", "cup_transfer", "usd_cash", "cup_cash"};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The server's rows of the year, newest first, as fetchSales gives them.
std::vector<Json> yearOfSales() {
    std::vector<Json> sales;
    const QDateTime first(QDate(2025, 1, 1), QTime(13, 0), Qt::UTC);
    for (int i = kSales - 1; i >= 0; --i) {
        Json items = Json::array();
        int total = 0;
        for (int k = 0; k <= i % 3; ++k) {
            const int price = 120 + ((i + k) * 37) % 900;
            const int quantity = 1 + (i + k) % 4;
            total += price * quantity;
            items.push_back(Json{{"id", "i-" + std::to_string(i) + "-" + std::to_string(k)},
                                 {"product_name_snapshot", kProducts[(i + k) % 8]},
                                 {"quantity", quantity},
                                 {"returned_quantity", 0},
                                 {"unit_price_cup_snapshot", price},
                                 {"line_total_cup", price * quantity}});
        }
        const bool rated = i % 4 == 2;
        sales.push_back(
            Json{{"id", "s-" + std::to_string(i)},
                 {"sale_number", i + 1},
                 {"sold_at", sstr(first.addSecs(qint64(i) * 3150).toString(Qt::ISODateWithMs))},
                 {"sold_by", i % 3 ? "u-ana" : "u-luis"},
                 {"total_cup", total},
                 {"discount_cup", 0},
                 {"delivery_fee_cup", nullptr},
                 {"total_usd", rated ? Json(sstr(QString::number(total / 410.0, 'f', 2))) : Json()},
                 {"exchange_rate_value", rated ? Json(410) : Json()},
                 {"exchange_rate_source", rated ? Json("eltoque") : Json()},
                 {"status", i % 97 ? "completed" : "cancelled"},
                 {"payment_method", kMethods[i % 4]},
                 {"payment_status", i % 11 ? "paid" : "pending"},
                 {"origin", "online"},
                 {"notes", i % 13 ? Json() : Json("Entrega a domicilio; pagar al llegar")},
                 {"sale_items", std::move(items)}});
    }
    return sales;
}

// The cells' texts joined with ";" and line breaks, nothing looked at or changed.
QByteArray plainCsv(const ExportTable& table) {
    QString out;
    out += table.headers.join(QLatin1Char(';'));
    out += QLatin1Char('\n');
    for (const ExportRow& row : table.rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += QLatin1Char(';');
            out += row[c].cellText();
        }
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

// The texts each cell shows in the document, made before the clock starts.
std::vector<QStringList> drawnTexts(const ExportTable& table) {
    std::vector<QStringList> texts;
    texts.reserve(size_t(table.rows.size()));
    for (const ExportRow& row : table.rows) {
        QStringList line;
        for (const ExportCell& cell : row)
            line << (cell.isNumber() ? pdfNumberText(cell) : cell.cellText());
        texts.push_back(line);
    }
    return texts;
}

// The texts at the places of a grid of as many columns on A4 across: the pages' two header lines, the
// header row, the rows at the document's row height and the footer, each text where its cell begins.
QByteArray plainPdf(const ExportTable& table, const std::vector<QStringList>& texts, const PdfFonts& fonts) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    // The document's fonts as it sets them.
    const auto font = [](const QString& family, bool semiBold) {
        QFont made(family);
        made.setPointSizeF(8);
        made.setWeight(semiBold ? QFont::DemiBold : QFont::Normal);
        made.setStyleStrategy(QFont::PreferNoShaping);
        made.setHintingPreference(QFont::PreferNoHinting);
        made.setKerning(false);
        return made;
    };
    const QFont regular = font(fonts.regular, false);
    const QFont bold = font(fonts.semiBold, true);
    const qreal lineHeight = QFontMetricsF(regular, &writer).height();
    const qreal ascent = QFontMetricsF(regular, &writer).ascent();
    const qreal rowHeight = lineHeight + 6;
    const qreal width = 841.89 - 56;
    const qreal columnWidth = width / qreal(table.headers.size());
    const qreal top = 28 + 40;
    const qreal bottom = 595.28 - 28 - 18;
    QPainter painter(&writer);
    int row = 0;
    int page = 0;
    while (row < int(texts.size()) || page == 0) {
        if (page > 0)
            writer.newPage();
        ++page;
        painter.setFont(bold);
        painter.drawText(QPointF(28, 40), QStringLiteral("Bodega La Esquina"));
        painter.drawText(QPointF(28, 56), QStringLiteral("Ventas · 2025"));
        qreal y = top;
        for (int c = 0; c < table.headers.size(); ++c)
            painter.drawText(QPointF(28 + 4 + c * columnWidth, y + 3 + ascent), table.headers[c]);
        y += rowHeight;
        painter.setFont(regular);
        for (; row < int(texts.size()) && y + rowHeight <= bottom; ++row, y += rowHeight)
            for (int c = 0; c < texts[size_t(row)].size(); ++c)
                if (!texts[size_t(row)][c].isEmpty())
                    painter.drawText(QPointF(28 + 4 + c * columnWidth, y + 3 + ascent),
                                     texts[size_t(row)][c]);
        painter.drawText(QPointF(28, bottom + 12), QStringLiteral("Verallo · generado el 15/12/2025 10:00"));
        painter.drawText(QPointF(700, bottom + 12), QStringLiteral("Página %1 de 999").arg(page));
    }
    painter.end();
    return bytes;
}

struct Figures {
    std::vector<double> ours;
    std::vector<double> plain;

    double ratio() const {
        const double base = median(plain);
        return base > 0 ? median(ours) / base : 0;
    }
};

void print(const char* what, const Figures& figures, double goal, const char* baseline) {
    std::printf("  %-5s ours median %8.1f ms, %s median %8.1f ms, ratio %.2f (goal %.1f: %s)\n", what,
                median(figures.ours), baseline, median(figures.plain), figures.ratio(), goal,
                figures.ratio() <= goal ? "met" : "not met");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::vector<Json> sales = yearOfSales();
    const std::map<QString, QString> names{{QStringLiteral("u-ana"), QStringLiteral("Ana Pérez")},
                                           {QStringLiteral("u-luis"), QStringLiteral("Luis Martínez")}};
    const PdfFonts fonts = loadPdfFonts();
    const QDateTime generated(QDate(2025, 12, 15), QTime(10, 0));

    std::vector<double> tableTimes;
    Figures csv, xlsx, pdf;
    qsizetype sizes = 0;
    QElapsedTimer timer;
    ExportTable table;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        table = salesTable(sales, names);
        tableTimes.push_back(timer.nsecsElapsed() / 1e6);

        // Each writer and its baseline take turns, so that both see the same machine load.
        timer.restart();
        sizes += toCsv(table).size();
        csv.ours.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        sizes += plainCsv(table).size();
        csv.plain.push_back(timer.nsecsElapsed() / 1e6);
        xlsx.plain.push_back(csv.plain.back());

        timer.restart();
        sizes += toXlsx(table).size();
        xlsx.ours.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        sizes +=
            renderPdf(table, QStringLiteral("Bodega La Esquina"), QStringLiteral("2025"), generated, fonts)
                .size();
        pdf.ours.push_back(timer.nsecsElapsed() / 1e6);
        const std::vector<QStringList> texts = drawnTexts(table);
        timer.restart();
        sizes += plainPdf(table, texts, fonts).size();
        pdf.plain.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("Export of %d sales of a year (%lld rows of %lld columns), %d rounds (%lld bytes written)\n",
                kSales, qlonglong(table.rows.size()), qlonglong(table.headers.size()), rounds,
                qlonglong(sizes));
    std::printf("  the sales table from the server's rows: median %.1f ms\n", median(tableTimes));
    print("CSV", csv, kCsvGoal, "plain CSV text");
    print("XLSX", xlsx, kXlsxGoal, "plain CSV text");
    print("PDF", pdf, kPdfGoal, "texts drawn");
    const bool met = csv.ratio() <= kCsvGoal && xlsx.ratio() <= kXlsxGoal && pdf.ratio() <= kPdfGoal;
    std::printf("Goal: CSV <= %.0f, XLSX <= %.0f, PDF <= %.1f: %s\n", kCsvGoal, kXlsxGoal, kPdfGoal,
                met ? "met" : "not met");
    return 0;
}
