#pragma once

#include <QCoroTask>
#include <QString>

namespace verallo {

class AppDatabase;
class OutboxKindRegistry;

// Registers the shift kinds: "start_shift", "close_shift", and "cash_movement" (sent as "add_cash_movement").
void registerShiftOutboxKinds(OutboxKindRegistry& registry);

// Whether a shift opening or closing of the user is still waiting to be sent.
QCoro::Task<bool> hasUnsentShiftOp(AppDatabase& db, QString userId);

} // namespace verallo
