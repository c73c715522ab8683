#pragma once

namespace verallo {

struct AppRegistry;

// Registers the settings ("/mas/configuracion" and its sections "/mas/ajustes/:id"), the account
// ("/mas/cuenta") and the feedback form ("/mas/comentarios").
void registerSettingsFeature(AppRegistry& app);

} // namespace verallo
