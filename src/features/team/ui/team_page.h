#pragma once

#include "app/ui/hub_page.h"

#include <QString>

#include <functional>

namespace verallo {

// What a team page that can be read again puts in the hub page scaffold: `title` and an "Actualizar" button
// in the bar; the button and F5 (the desktop's pull to refresh) call `reload`.
HubPageSpec reloadingTeamPage(QString title, std::function<void()> reload);

} // namespace verallo
