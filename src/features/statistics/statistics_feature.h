#pragma once

namespace verallo {

struct AppRegistry;

// "Mis números" and the figure screens shown in it.
void registerStatisticsFeature(AppRegistry& app);

} // namespace verallo
