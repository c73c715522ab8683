#pragma once

namespace verallo {

struct AppRegistry;

// Registers the tutorial gate and the guided tour that the root starts after the first membership of a run.
void registerTourFeature(AppRegistry& app);

} // namespace verallo
