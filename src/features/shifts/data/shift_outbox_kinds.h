#pragma once

namespace verallo {

class OutboxKindRegistry;

// Registers the shift kinds: "start_shift", "close_shift", and "cash_movement" (sent as "add_cash_movement").
void registerShiftOutboxKinds(OutboxKindRegistry& registry);

} // namespace verallo
