/*
 * Gives one reload callback to both the bar button and the page refresh.
 */
#include "features/team/ui/team_page.h"

namespace verallo {

HubPageSpec reloadingTeamPage(QString title, std::function<void()> reload) {
    return {.title = std::move(title), .buttons = {refreshBarButton(reload, 44)}, .onRefresh = reload};
}

} // namespace verallo
