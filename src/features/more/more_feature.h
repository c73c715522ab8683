#pragma once

namespace verallo {

struct AppRegistry;

// Registers the business hub: "/mas" (its query "seccion" is ignored), its group pages "/mas/grupo/:id" and
// the coming-soon page "/mas/pronto/:titulo".
void registerMoreFeature(AppRegistry& app);

} // namespace verallo
