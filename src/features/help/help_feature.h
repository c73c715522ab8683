#pragma once

namespace verallo {

struct AppRegistry;

// Registers the help screen, the task picker and what is new ("/novedades" and "/mas/novedades").
void registerHelpFeature(AppRegistry& app);

} // namespace verallo
