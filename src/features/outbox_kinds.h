#pragma once

namespace verallo {

class OutboxKindRegistry;

// Every feature's outbox kinds and refreshes, registered into `registry` (the run's one by default). The
// program calls it once at start, before any sync; the test mains call it too. Calling it again changes
// nothing.
void registerOutboxKinds(OutboxKindRegistry& registry);
void registerOutboxKinds();

} // namespace verallo
