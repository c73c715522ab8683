#pragma once

namespace verallo {

struct AppRegistry;

// Registers the sign-in screen ("/login").
void registerAuthFeature(AppRegistry& app);

} // namespace verallo
