#pragma once

namespace verallo {

class TestBackend;

// The procedures that the device's outbox sends (create_sale, undo_sale, collect_sale, uncollect_sale,
// set_manual_rate, start_shift, close_shift, add_cash_movement, create_product, receive_goods,
// register_stock_entry, adjust_inventory) and `business_rates`, over the backend's in-memory tables: stock
// really moves, sales get numbers, shifts open and close. Each one honours its idempotency key
// ("p_idempotency_key", or "p_id" where that is the key): a second call with the same key answers the first
// result and changes nothing.
//
// Tables used: "products", "business_members" (who may act; role "admin" for the admin-only paths), "sales",
// "shifts", "cash_movements", "inventory_movements", "exchange_rates" and the "settings" of "businesses"
// (read by `business_rates`).
void installOutboxProcedures(TestBackend& backend);

} // namespace verallo
