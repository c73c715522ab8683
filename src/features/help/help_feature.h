#pragma once

namespace verallo {

struct AppRegistry;

// Registers the help screen, the task picker and what is new ("/novedades" and "/mas/novedades"), and
// answers the app layer's requests for a help topic.
void registerHelpFeature(AppRegistry& app);

} // namespace verallo
