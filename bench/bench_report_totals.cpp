// The figures of a year of 100,000 sales as the client reads them from the server's answers: the period's
// report ("sales_report" rows read and totalled with the previous year's, the best sellers and the
// categories), the sales by payment method and a seller's products, one answer row per sale (or sale line) so
// that the reading itself is what is measured. In the same run a plain loop reads the same fields of the same
// rows and adds them up on Decimal values, as the baseline. Prints the median time of each, their ratio, and
// whether the ratio is at most 1.5.

#include "bench_support.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/time/business_time.h"
#include "features/reports/data/report_data.h"
#include "features/statistics/data/breakdowns.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int saleCount = 100000;
constexpr int defaultRounds = 15;
constexpr double goalRatio = 1.5;

const char* const kMethods[] = {"cup_cash", "cup_cash", "cup_transfer", "usd_cash", "eur"};

struct Answers {
    Json report;
    std::vector<Json> byMethod;
    std::vector<Json> sellerProducts;
};

// One row per sale across 2025, a year of about 274 sales a day.
Answers makeAnswers() {
    Answers a;
    Json current = Json::array(), previous = Json::array();
    const QDate first(2025, 1, 1);
    for (int i = 0; i < saleCount; ++i) {
        const QDate day = first.addDays(i * 365 / saleCount);
        const int revenue = 150 + (i * 37) % 4000;
        Json row{
            {"period", sstr(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00"))},
            {"sales_count", 1},
            {"units", sstr(QStringLiteral("%1.%2").arg(1 + i % 6).arg(i % 4 * 25))},
            {"revenue_cup", revenue},
            {"collected_cup", i % 9 ? revenue : 0},
            {"pending_cup", i % 9 ? 0 : revenue},
            {"cost_cup", sstr(QString::number(revenue * 2 / 3) + QStringLiteral(".5"))},
            {"gross_profit_cup", sstr(QString::number(revenue - revenue * 2 / 3) + QStringLiteral(".5"))},
            {"expenses_cup", i % 50 ? 0 : 1200},
            {"net_profit_cup", revenue / 4}};
        current.push_back(row);
        if (i % 2)
            previous.push_back(row);
        const char* method = kMethods[i % 5];
        const bool dollars = i % 5 == 3;
        a.byMethod.push_back(
            Json{{"method", method},
                 {"sales_count", 1},
                 {"revenue_base", revenue},
                 {"currency", dollars ? "USD" : "CUP"},
                 {"paid_in_currency",
                  dollars ? Json(sstr(QString::number(revenue / 410.0, 'f', 2))) : Json(revenue)}});
        a.sellerProducts.push_back(
            Json{{"product_name", sstr(QStringLiteral("Producto %1").arg(i % 500))},
                 {"units", sstr(QStringLiteral("%1.%2").arg(1 + i % 6).arg(i % 4 * 25))},
                 {"revenue_cup", revenue}});
    }
    const Json top = Json::array({Json{{"name", "Arroz"}, {"units", 12}, {"revenue_cup", 3840}}});
    a.report = Json::array({current, previous, top, Json::array()});
    return a;
}

struct PlainTotals {
    int count = 0;
    Decimal units, revenue, collected, pending, cost, gross, expenses, net;
};

void addRows(const Json& rows, PlainTotals& totals) {
    for (const Json& row : rows) {
        if (!QDate::fromString(qstr(row["period"].get<std::string>()).left(10), Qt::ISODate).isValid())
            std::abort();
        totals.count += row["sales_count"].get<int>();
        totals.units += Money::parse(row["units"]);
        totals.revenue += Money::parse(row["revenue_cup"]);
        totals.collected += Money::parse(row["collected_cup"]);
        totals.pending += Money::parse(row["pending_cup"]);
        totals.cost += Money::parse(row["cost_cup"]);
        totals.gross += Money::parse(row["gross_profit_cup"]);
        totals.expenses += Money::parse(row["expenses_cup"]);
        totals.net += Money::parse(row["net_profit_cup"]);
    }
}

struct PlainResult {
    Decimal revenue;
    qsizetype texts = 0;
};

// The same fields of the same rows, read and added up, and the same texts written.
PlainResult plainLoop(const Answers& a) {
    PlainTotals current, previous;
    addRows(a.report[0], current);
    addRows(a.report[1], previous);
    Decimal byMethod;
    qsizetype texts = 0;
    for (const Json& row : a.byMethod) {
        const Decimal base = Money::parse(row["revenue_base"]);
        byMethod += base;
        QString amount = Money::amount(base) + QStringLiteral(" CUP");
        if (row["currency"] != "CUP")
            amount = Money::amount(Money::parse(row["paid_in_currency"])) + QStringLiteral(" USD (") +
                     amount + QLatin1Char(')');
        texts += methodLabel(qstr(row["method"].get<std::string>())).size() + amount.size();
    }
    Decimal sold;
    for (const Json& row : a.sellerProducts) {
        const Decimal revenue = Money::parse(row["revenue_cup"]);
        sold += revenue;
        texts += qstr(row["product_name"].get<std::string>()).size() +
                 Money::parse(row["units"]).toFixed(3).size() + Money::amount(revenue).size();
    }
    return {current.revenue + previous.revenue, texts + byMethod.sign() + sold.sign()};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    const Answers answers = makeAnswers();
    const Period year = Period::year(QDate(2025, 6, 1));

    std::vector<double> ours, plain;
    Decimal checkOurs;
    PlainResult checkPlain;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        // The two take turns, so that both see the same machine load.
        timer.restart();
        const PeriodReport report =
            reportFromRows(answers.report, year, std::nullopt, businessWall(QDate(2026, 2, 1)));
        const QList<MethodRow> methods = methodRows(answers.byMethod, QStringLiteral("CUP"));
        const QList<SellerProductRow> products =
            sellerProductRows(answers.sellerProducts, QStringLiteral("CUP"));
        ours.push_back(timer.nsecsElapsed() / 1e6);
        checkOurs = report.current.revenue() + report.previous.revenue();
        if (methods.size() != saleCount || products.size() != saleCount)
            std::fprintf(stderr, "a breakdown lost rows\n");

        timer.restart();
        checkPlain = plainLoop(answers);
        plain.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (checkOurs != checkPlain.revenue)
        std::fprintf(stderr, "the baseline disagrees: %s vs %s\n", qPrintable(checkOurs.toString()),
                     qPrintable(checkPlain.revenue.toString()));

    const double oursMedian = median(ours);
    const double plainMedian = median(plain);
    const double ratio = plainMedian > 0 ? oursMedian / plainMedian : 0;
    std::printf("Report totals and both breakdowns over a year of %d sales, %d rounds\n", saleCount, rounds);
    std::printf("  reportFromRows + methodRows + sellerProductRows: median %.1f ms\n", oursMedian);
    std::printf("  baseline, a plain loop over the same rows:       median %.1f ms\n", plainMedian);
    std::printf("  ratio %.2f\n", ratio);
    std::printf("Goal: ratio at most %.1f: %s\n", goalRatio, ratio <= goalRatio ? "met" : "not met");
    return 0;
}
