/*
 * Reads the role flags for the hub through a watcher, falling back to the most restricted role
 * when the membership has no value.
 */
#include "features/more/ui/hub_access_watch.h"

#include "app/state/provider_watcher.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/shifts/data/shift_gate.h"

namespace verallo {

HubAccess watchHubAccess(ProviderWatcher& watch) {
    HubAccess access;
    const auto membership = watch.watch(membershipProvider).valueOrNull();
    access.isAdmin = membership && *membership && (*membership)->isAdmin();
    // Only someone who is not an administrator needs the payment setting, so for administrators
    // that provider is not watched here.
    if (!access.isAdmin) {
        const auto config = watch.watch(paymentConfigProvider).valueOrNull();
        access.canReceive = config && config->sellersCanReceive;
    }
    access.requireShift = watch.watch(requireShiftProvider).valueOrNull().value_or(false);
    return access;
}

} // namespace verallo
