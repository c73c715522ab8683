#pragma once

namespace verallo {

struct AppRegistry;

// The export screen ("/mas/exportar").
void registerExportsFeature(AppRegistry& app);

} // namespace verallo
