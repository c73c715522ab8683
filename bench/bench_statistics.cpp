// The statistics screen's own work over rows already read: the revenue series of a year's month buckets, the
// best buckets and the insight sentences, for a year of daily rows and for a year of 100,000 sales rows (many
// rows to a day). In the same run a plain loop puts the same rows into the same buckets by calendar
// arithmetic and adds them up on Decimal values, as the baseline; prints the median of each, their ratio and
// whether it is at most 1.5. Then the bar chart of a year by day painted again and again into an image: the
// median paint and whether it stays under one frame (16 ms).

#include "bench_support.h"
#include "core/time/business_time.h"
#include "features/reports/data/report_data.h"
#include "features/reports/ui/bar_chart.h"
#include "features/statistics/data/statistics_texts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int defaultRounds = 15;
constexpr int paintRounds = 60;
constexpr double goalRatio = 1.5;
constexpr double frameMs = 16;

// `count` rows spread evenly over 2025, with their revenue.
ReportTotals rowsOverTheYear(int count) {
    QList<ReportRow> rows;
    rows.reserve(count);
    const QDate first(2025, 1, 1);
    for (int i = 0; i < count; ++i) {
        ReportRow row;
        row.period = businessWall(first.addDays(qint64(i) * 365 / count));
        row.salesCount = 1;
        row.revenueCup = Decimal(150 + (i * 37) % 4000);
        row.units = Decimal(1 + i % 6);
        rows.append(row);
    }
    return ReportTotals(rows);
}

PeriodReport reportOf(const ReportTotals& totals) {
    PeriodReport report;
    report.current = totals;
    report.previous = totals;
    for (int i = 0; i < 10; ++i)
        report.topProducts.append(TopProduct{QStringLiteral("Producto %1").arg(i), Decimal(40 - i),
                                             Decimal(1000 - i), std::nullopt});
    return report;
}

struct Figures {
    Decimal sum;
    qsizetype extra = 0;
};

Figures ours(const PeriodReport& report, const Period& period) {
    const QList<Decimal> series =
        report.current.series(period, [](const ReportRow& row) { return row.revenueCup; });
    const QList<int> best = bestBuckets(series);
    const QStringList insights = statsInsights(report, period.previousName());
    Figures figures;
    for (const Decimal& value : series)
        figures.sum += value;
    figures.extra = best.size() + insights.size();
    return figures;
}

// The same rows into the same month buckets by plain calendar arithmetic, summed.
Figures plainLoop(const PeriodReport& report, const Period& period) {
    std::vector<Decimal> buckets(size_t(period.buckets().size()));
    const QDate start = period.start();
    for (const ReportRow& row : report.current.rows()) {
        const QDate day = row.period.date();
        const int index = (day.year() - start.year()) * 12 + day.month() - start.month();
        if (index >= 0 && index < int(buckets.size()))
            buckets[size_t(index)] += row.revenueCup;
    }
    Figures figures;
    for (const Decimal& value : buckets)
        figures.sum += value;
    figures.extra = qsizetype(buckets.size());
    return figures;
}

// Times both over `rows` rows; prints a line each and gives the ratio.
double compare(int rows, int rounds) {
    const PeriodReport report = reportOf(rowsOverTheYear(rows));
    // A year: twelve month buckets.
    const Period period = Period::year(QDate(2025, 6, 1));
    std::vector<double> oursMs, plainMs;
    QElapsedTimer timer;
    Figures a, b;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        a = ours(report, period);
        oursMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        b = plainLoop(report, period);
        plainMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The series keeps a bucket's last row where the baseline adds them all: only both being filled counts.
    if (a.sum.isZero() || b.sum.isZero())
        std::fprintf(stderr, "a loop left the buckets empty\n");
    const double o = median(oursMs), p = median(plainMs);
    const double ratio = p > 0 ? o / p : 0;
    std::printf(
        "  %6d rows: series + best days + insights median %.3f ms; plain loop median %.3f ms; ratio %.2f\n",
        rows, o, p, ratio);
    return ratio;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;

    std::printf("Statistics buckets and insights over a year, %d rounds\n", rounds);
    const double daily = compare(365, rounds);
    const double sales = compare(100000, rounds);
    const double worst = std::max(daily, sales);
    std::printf("Goal: ratio at most %.1f: %s\n", goalRatio, worst <= goalRatio ? "met" : "not met");

    QList<double> values;
    for (int i = 0; i < 365; ++i)
        values << double(150 + (i * 37) % 4000);
    // A label at every seventh day, as a long run of days has them.
    QStringList labels;
    for (int i = 0; i < 365; ++i)
        labels << (i % 7 == 0 ? QString::number(QDate(2025, 1, 1).addDays(i).day()) : QString());
    BarChart chart(
        values, labels, [](int i) { return QStringLiteral("Día %1").arg(i + 1); },
        QStringLiteral("Ventas por día"));
    chart.resize(1000, chart.height());
    chart.clock()->setCurrentTime(chart.clock()->duration());
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paintMs;
    QElapsedTimer timer;
    for (int round = 0; round < paintRounds; ++round) {
        image.fill(Qt::white);
        timer.restart();
        chart.render(&image);
        paintMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double paint = median(paintMs);
    std::printf("Bar chart of a year by day (365 bars, 1000 px), %d paints: median %.2f ms\n", paintRounds,
                paint);
    std::printf("Goal: a paint under %.0f ms: %s\n", frameMs, paint < frameMs ? "met" : "not met");
    return 0;
}
