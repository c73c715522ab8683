/*
 * Words the figures of a period report and picks what its charts and lists show. The functions
 * keep no state: each works from the report, period or list it is given. Periods grouped by month
 * take one path and any other grouping is treated as days. Rankings use strict comparisons or
 * stable sorts, so equal values keep the order they came in.
 */
#include "features/statistics/data/statistics_texts.h"

#include "core/time/spanish_dates.h"

#include <algorithm>
#include <cmath>

namespace verallo {

namespace {

// Within this share of the previous revenue the two read as the same.
const Decimal kSameBand = Decimal::parse("0.02");
constexpr int kBestShown = 3;
// How far apart the labels of a long daily chart stand. It equals the weekday limit below but is a
// separate choice.
constexpr int kLabelEvery = 7;
constexpr int kWeekdayLabelsUpTo = 7;

QString capitalisedFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

bool byMonth(const Period& period) {
    return period.granularity() == QLatin1String("month");
}

} // namespace

QStringList statsInsights(const PeriodReport& report, const QString& previousName) {
    QStringList sentences;
    const Decimal& revenue = report.current.revenue();
    const Decimal& previous = report.previous.revenue();
    // No comparison is made when the previous revenue is 0, which would mean dividing by zero, or
    // when neither revenue is above 0.
    if ((revenue > Decimal(0) || previous > Decimal(0)) && !previous.isZero()) {
        // On the exact amounts: a change of exactly 2 % must not read as "casi lo mismo" through rounding.
        const Decimal change = (revenue - previous) / previous.abs();
        {
            if (change.abs() < kSameBand)
                sentences << QStringLiteral("Vendiste casi lo mismo que ") + previousName + QLatin1Char('.');
            else if (change > Decimal(0))
                sentences << QStringLiteral("Vendiste más que ") + previousName + QLatin1Char('.');
            else
                sentences << QStringLiteral("Tus ventas bajaron con respecto a ") + previousName +
                                 QLatin1Char('.');
        }
    }
    // Points into the report's own list, so nothing is copied. A product with no units above 0
    // never counts, and the strict comparison keeps the earlier of two equals.
    const TopProduct* best = nullptr;
    for (const TopProduct& product : report.topProducts)
        if (product.units > Decimal(0) && (!best || product.units > best->units))
            best = &product;
    if (best)
        sentences << QStringLiteral("Tu producto más vendido fue ") + best->name + QLatin1Char('.');
    return sentences;
}

QStringList chartLabels(const Period& period) {
    const QList<QDate> buckets = period.buckets();
    QStringList labels;
    labels.reserve(buckets.size());
    if (byMonth(period)) {
        for (const QDate& month : buckets)
            labels << spanishShortMonthName(month.month()).left(1).toUpper();
        return labels;
    }
    if (buckets.size() <= kWeekdayLabelsUpTo) {
        for (const QDate& day : buckets)
            labels << spanishShortWeekdayName(day.dayOfWeek()).left(2);
        return labels;
    }
    // Buckets between the labelled ones get an empty text, so the list still has one entry per
    // bucket. A month of 31 days from the 1st shows 1, 8, 15, 22 and 29.
    for (qsizetype i = 0; i < buckets.size(); ++i)
        labels << (i % kLabelEvery == 0 ? QString::number(buckets[i].day()) : QString());
    return labels;
}

QString bucketName(const Period& period, const QDate& day) {
    if (byMonth(period))
        return capitalisedFirst(spanishMonthName(day.month()) + QLatin1Char(' ') +
                                QString::number(day.year()));
    return capitalisedFirst(spanishLongDay(day));
}

// The indices are gathered in ascending order and sorted stably, which is what puts the earlier of
// two equals first. The series 5, 0, 9, 5, 7 gives 2, 4, 0: the second 5, at index 3, is cut off.
QList<int> bestBuckets(const QList<Decimal>& series) {
    QList<int> indices;
    for (qsizetype i = 0; i < series.size(); ++i)
        if (series[i] > Decimal(0))
            indices << int(i);
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) { return series[a] > series[b]; });
    if (indices.size() > kBestShown)
        indices.resize(kBestShown);
    return indices;
}

QList<TopProduct> mostProfitable(const QList<TopProduct>& products) {
    QList<TopProduct> profitable;
    // Products without a profit are dropped first, because the sort below dereferences it in each
    // comparison. A profit of 0 or a loss stays in the list.
    for (const TopProduct& product : products)
        if (product.grossProfitCup)
            profitable << product;
    std::stable_sort(profitable.begin(), profitable.end(), [](const TopProduct& a, const TopProduct& b) {
        return *a.grossProfitCup > *b.grossProfitCup;
    });
    return profitable;
}

QString noSalesTitle(const Period& period, bool current) {
    QString when;
    switch (period.kind()) {
    case PeriodKind::week:
        when = current ? QStringLiteral("esta semana") : QStringLiteral("esa semana");
        break;
    case PeriodKind::month:
        when = current ? QStringLiteral("este mes") : QStringLiteral("ese mes");
        break;
    case PeriodKind::year:
        when = current ? QStringLiteral("este año") : QStringLiteral("ese año");
        break;
    // A custom period has one wording, whether or not it is the current one.
    case PeriodKind::custom:
        when = QStringLiteral("en este período");
        break;
    }
    return QStringLiteral("Aún no hay ventas ") + when;
}

QString statisticsFootnote(bool admin) {
    return QStringLiteral("No incluye ventas anuladas; las devoluciones ya están descontadas. ") +
           (admin ? QStringLiteral("La ganancia usa el costo que tenía cada producto el día de la venta.")
                  : QStringLiteral("Ves solo tus ventas."));
}

} // namespace verallo
