#pragma once

#include "features/more/data/hub_menu.h"

namespace verallo {

class ProviderWatcher;

// The hub's role flags from what `watch` watches: the membership's role, for a seller the business setting
// that lets sellers receive goods, and the shift rule. A value still loading or failed counts as absent:
// a seller who cannot receive, no shift rule.
HubAccess watchHubAccess(ProviderWatcher& watch);

} // namespace verallo
