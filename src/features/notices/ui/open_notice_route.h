#pragma once

#include <QString>

namespace verallo {

class ProviderContainer;

// Opens the route of a tapped notice: a page of the hub ("/mas/...") opens above the current one, so that
// back returns to the notices; any other route replaces the shell's location and shows its tab.
void openNoticeRoute(ProviderContainer& container, const QString& route);

} // namespace verallo
