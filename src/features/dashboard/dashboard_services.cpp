#include "features/dashboard/dashboard_services.h"

namespace verallo {

const FutureProvider<Json> dashboardReportProvider{"dashboardReport",
                                                   [](Ref&) { return detail::readyTask(Json::object()); }};
const FutureProvider<Json> todaySummaryProvider{"todaySummary",
                                                [](Ref&) { return detail::readyTask(Json::object()); }};

} // namespace verallo
