#pragma once

#include <QString>

namespace verallo {

class ProviderContainer;

// Opens `location` above the current page of the application's router (routerProvider), so that going back
// returns there; nobody waits for what the page returns.
void openLocation(ProviderContainer& container, const QString& location);

} // namespace verallo
