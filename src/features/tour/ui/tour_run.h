#pragma once

#include "core/state/state.h"
#include "features/tour/data/tour_steps.h"

#include <QCoroTask>
#include <QList>

namespace verallo {

// Runs the guided tour with `steps` over the application's router and ends when the tour ends. It moves
// between the steps' places by itself, pushing the pages it needs and closing them again, and always ends on
// "/inicio". A tour already running, an empty list or no router: it ends at once. Callers need not wait.
QCoro::Task<> startTour(ProviderContainer& container, QList<TourStep> steps);

// The tour offered by itself, once per tour version: for the signed-in user, the steps newer than the
// version they have seen (`existingUser`: they have been through the tutorial, so a missing record counts
// as the baseline). It waits up to 120 s for three checks in a row, one a second, that find a tab root
// shown with nothing above it; the user must still be the same then. The version is recorded before the
// tour runs, so a tour cut short is not offered again.
QCoro::Task<> maybeStartTour(ProviderContainer& container, bool existingUser);

// Whether a tour is running now.
bool tourIsRunning();

} // namespace verallo
