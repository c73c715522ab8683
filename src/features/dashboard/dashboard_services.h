#pragma once

#include "core/json/json.h"
#include "core/state/state.h"

namespace verallo {

// The figures of the dashboard and of today's summary; read again whenever invalidated.
extern const FutureProvider<Json> dashboardReportProvider;
extern const FutureProvider<Json> todaySummaryProvider;

} // namespace verallo
