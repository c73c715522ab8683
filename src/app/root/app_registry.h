#pragma once

#include "app/root/app_hooks.h"
#include "app/router/screen_registry.h"

namespace verallo {

// What the features layer registers at start: its screens, and its answers to what the root, the route
// table and the shell ask of it.
struct AppRegistry {
    ScreenRegistry screens;
    AppHooks hooks;
};

// The registry of this process.
AppRegistry& appRegistry();

} // namespace verallo
