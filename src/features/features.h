#pragma once

namespace verallo {

// Registers every feature's screens and hooks with the application's registry, and its outbox kinds with the
// sync's, once per process: the program calls it at start, and so do the test fixtures that build the router
// or the root.
void registerFeatures();

} // namespace verallo
