/*
 * Writes three per-user settings in turn, each awaited on the event loop, so a write that throws
 * or takes too long ends the call there.
 */
#include "support/first_run_done.h"

#include "core/config/env.h"
#include "core/database/app_database.h"
#include "features/onboarding/ui/setup_flow.h"
#include "features/tour/data/tour_steps.h"
#include "support/event_loop.h"

namespace verallo::test {

void markFirstRunDone(AppDatabase& database, const QString& userId) {
    await(database.setValue(setupKey(userId), QStringLiteral("1")));
    // This value and the next come from the running build, so they keep matching when its numbers
    // change.
    await(database.setValue(tourBuildKey(userId), QString::number(Env::buildNumber())));
    await(database.setValue(tourSeenKey(userId), QString::number(tourVersion())));
}

} // namespace verallo::test
