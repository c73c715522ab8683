#pragma once

namespace verallo {

struct AppRegistry;

// Registers the business assistant ("/mas/asistente") and the price protection ("/mas/precios"); the day's
// brief is the "Hoy" tab of the shop's figures, which builds it.
void registerAdviceFeature(AppRegistry& app);

} // namespace verallo
