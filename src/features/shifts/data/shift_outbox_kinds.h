#pragma once

#include "core/async/cancel_handle.h"
#include "core/json/json.h"
#include "features/shifts/data/shift_info.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

class AppDatabase;
class OutboxKindRegistry;

// Registers the shift kinds: "start_shift", "close_shift", and "cash_movement" (sent as "add_cash_movement").
// When the server answers a start with a shift id other than the one made on the device, the moves and the
// close of that shift still waiting in the outbox are sent with the server's id (and stored so), and the
// device's copy of the open shift takes it too: they never reach the server under an id it does not know.
void registerShiftOutboxKinds(OutboxKindRegistry& registry);

// Whether a shift opening or closing of the user, in any business, is still waiting to be sent.
QCoro::Task<bool> hasUnsentShiftOp(AppDatabase& db, QString userId);

// The shift `local` as the server's answer to its start names it: none when the answer gives no "shift_id"
// or the same id; else the server's id and start time ("started_at" in local time, or the local start when
// it has none that reads), with the floats as entered.
std::optional<ShiftInfo> serverShiftOf(const ShiftInfo& local, const Json& answer);

// The id the server gave to the shift made on this device as `id`, during this run; `id` itself otherwise.
QString serverShiftId(const QString& id);

// Told (device id, server id) each time a start is answered with another shift id, after the outbox rows and
// the device's copy were rewritten. The handle stops it.
[[nodiscard]] CancelHandle
listenShiftIdChanges(std::function<void(const QString& from, const QString& to)> listener);

} // namespace verallo
