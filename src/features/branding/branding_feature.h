#pragma once

namespace verallo {

struct AppRegistry;

// Registers the shop's profile and brand, "/mas/personalizar".
void registerBrandingFeature(AppRegistry& app);

} // namespace verallo
