#pragma once

namespace verallo {

struct AppRegistry;

// Registers the reading-aids screen ("/mas/letra") and the reading aids the root applies.
void registerAccessibilityFeature(AppRegistry& app);

} // namespace verallo
