#pragma once

namespace verallo {

struct AppRegistry;

// Registers the outbox screen "/mas/sincronizacion".
void registerDataStatusFeature(AppRegistry& app);

} // namespace verallo
