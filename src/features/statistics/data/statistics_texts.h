#pragma once

#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace verallo {

// Up to two sentences about a report: how the revenue compares with `previousName` (within 2 % of it reads
// as "casi lo mismo"), then the best seller by units (the earlier one among equals).
QStringList statsInsights(const PeriodReport& report, const QString& previousName);

// One label per bucket of `period`: a month's capital initial ("E", "F", ...) by month, a weekday's first
// two letters ("lu", "ma", ...) for a week or less by day, else the day of the month at every seventh bucket
// from the first and nothing between.
QStringList chartLabels(const Period& period);

// The bucket starting on `day`, for the chart's header and the best days: "Marzo 2025" by month, "Lunes 3 de
// marzo" by day.
QString bucketName(const Period& period, const QDate& day);

// The indices of the three largest values above 0, largest first (the earlier among equals).
QList<int> bestBuckets(const QList<Decimal>& series);

// The best sellers that carry a gross profit, the most profitable first; equal profits keep the server's
// order.
QList<TopProduct> mostProfitable(const QList<TopProduct>& products);

// "Aún no hay ventas esta semana", "… ese mes", "… en este período".
QString noSalesTitle(const Period& period, bool current);

// The footnote under the figures: what they leave out, then the cost rule for an administrator or the
// reminder that a seller sees only their own sales.
QString statisticsFootnote(bool admin);

} // namespace verallo
