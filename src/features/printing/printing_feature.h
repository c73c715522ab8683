#pragma once

namespace verallo {

struct AppRegistry;

// Registers the printer screen ("/mas/impresora").
void registerPrintingFeature(AppRegistry& app);

} // namespace verallo
