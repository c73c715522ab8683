#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/reports/data/period.h"
#include "features/reports/data/report_data.h"

#include <QCoroTask>
#include <QString>

namespace verallo {

class BackendClient;

// Each of the four report calls may take this long.
inline constexpr Millis kReportCallLimit{20000};
// How many best sellers a report asks for.
inline constexpr int kTopProductsLimit = 10;

// {p_business, p_from, p_to}: what every figure call of a period starts with, its bounds as the UTC instants
// of the business's midnights.
Json periodParams(const QString& businessId, const Period& period);

// "report:<business>:<kind>:<start>:<end>", the offline copy of a period's report.
QString reportKey(const QString& businessId, const Period& period);

// The four answers of a period's report, in this order: "sales_report" of the period and of its previous
// one (each with its own granularity), "top_products" (10) and "sales_by_category". The four calls run at
// once, each within kReportCallLimit; a failure of any of them fails the whole.
QCoro::Task<Json> fetchReportRows(BackendClient& client, QString businessId, Period period);

// The report of the server's answers alone: no offline copy, no unsent sales; errors reach the caller.
QCoro::Task<PeriodReport> fetchPeriodReport(BackendClient& client, QString businessId, Period period);

// A period's report for the signed-in member: the server's answers, or the last good copy of them while the
// server cannot be reached, with the sales of the period still waiting in this user's outbox added to the
// current figures. Read again whenever that outbox changes. Without a membership it fails with the state
// error "NOT_A_MEMBER"; an answer that does not read fails it with FormatException and is not kept.
extern const Family<FutureProvider<PeriodReport>, Period> reportProvider;

} // namespace verallo
