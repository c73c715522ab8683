#pragma once

#include "core/json/json.h"

#include <string>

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
// "shifts", "cash_movements", "inventory_movements", "businesses" ("settings" read by `business_rates`),
// "exchange_rates" (the current rates, read by `business_rates`) and "exchange_rate_history" (the rates they
// replaced, which sales queued earlier may still name).
void installOutboxProcedures(TestBackend& backend);

// The payment settings of the business as `business_rates` answers them: the defaults ("CUP", cash and
// transfer, dollar rate "auto", euro rate "manual", no seller rights) overlaid with the business's
// "settings".
Json businessSettings(TestBackend& backend, const std::string& businessId);

// Makes `rate` ({"business_id", "currency", ...}) the current rate of its business and currency; the one it
// replaces goes to "exchange_rate_history".
void replaceRate(TestBackend& backend, Json rate);

} // namespace verallo
