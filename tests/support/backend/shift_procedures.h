#pragma once

#include <QString>

namespace verallo {

class TestBackend;

// The shift procedures over the backend's tables "shifts" and "cash_movements": start_shift, close_shift and
// add_cash_movement (sent from the outbox; each idempotent by its "p_id", and start_shift keeps the device's
// id for the shift), cash_movements_list, shift_summary (the server's reconciliation), and the
// administrators' set_require_shift and set_sellers_can_withdraw, which write the business's "settings".
// A member acts on their own shifts; an administrator on any of the business. A second start while a shift
// is open answers the open shift. A seller takes money out only when the business lets sellers withdraw.
void installShiftProcedures(TestBackend& backend);

// Refuses (SHIFT_REQUIRED) a sale by a member who is not an administrator, of a business whose settings
// require a shift, while that member has no open shift.
void requireShiftToSell(TestBackend& backend, const QString& businessId, const QString& userId,
                        const QString& role);

} // namespace verallo
