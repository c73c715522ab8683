#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace verallo {

// The build number of the installed program; nothing keeps the tutorial gate silent.
extern const Provider<std::optional<int>> installedBuildProvider;

// The tutorial page to open once per installed build and user: "/tutorial" for a user who has never been
// through the tutorial, "/tutorial?novedades=1" (the news of the build) for anyone else; nothing over the
// sign-in or the new-sale screen, for a build already recorded, or without a signed-in user. The build is
// recorded before the route is given, so the gate fires once.
QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer& container);

} // namespace verallo
