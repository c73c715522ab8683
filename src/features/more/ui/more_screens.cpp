/*
 * Pairs each of the hub's route patterns with a function that creates a new screen for the matched
 * route.
 */
#include "features/more/ui/more_screens.h"

#include "features/more/ui/coming_soon_screen.h"
#include "features/more/ui/more_group_screen.h"
#include "features/more/ui/more_screen.h"

namespace verallo {

std::vector<std::pair<QString, ScreenBuilder>> moreScreens() {
    return {
        {QStringLiteral("/mas"),
         [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
             // Created without a parent, like the two below, so the caller of the builder has to
             // take ownership.
             return new MoreScreen(container);
         }},
        {QStringLiteral("/mas/grupo/:id"),
         [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
             // The id is passed on unchecked; MoreGroupScreen shows an empty state for an unknown
             // one.
             return new MoreGroupScreen(container, match.param(QStringLiteral("id")));
         }},
        {QStringLiteral("/mas/pronto/:titulo"),
         [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
             return new ComingSoonScreen(container, match.param(QStringLiteral("titulo")));
         }},
    };
}

} // namespace verallo
