#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QString>

#include <string>

namespace verallo {

class TestBackend;
struct RequestContext;

// The procedures that the device's outbox sends (create_sale, undo_sale, collect_sale, uncollect_sale,
// set_manual_rate, create_product, receive_goods, register_stock_entry, adjust_inventory, and the shift
// procedures of installShiftProcedures) and `business_rates`, over the backend's in-memory tables: stock
// really moves, sales get numbers, shifts open and close. A seller's sale needs an open shift when the
// business requires one (SHIFT_REQUIRED). Each one honours its idempotency key
// ("p_idempotency_key", or "p_id" where that is the key): a second call with the same key answers the first
// result and changes nothing.
//
// The server's own checks: create_sale takes quantities above 0 with at most 3 decimals, whole for a product
// sold by units (INVALID_QUANTITY), and only a payment method the shop has enabled (INVALID_PAYMENT_METHOD);
// create_product, set_manual_rate, register_stock_entry and adjust_inventory are for administrators only;
// receive_goods for administrators and, where the setting "sellers_can_receive" is on, sellers
// (ADMIN_REQUIRED). Costs and prices are numbers of 0 or more (INVALID_PRICE). A purchase with a unit cost
// (receive_goods, register_stock_entry) sets the product's cost by the shop's cost method and joins its cost
// history (cost_rules.h); a new product's first units come as an "initial" movement; movements carry their
// author and note.
//
// Tables used: "products", "business_members" (who may act; role "admin" for the admin-only paths), "sales"
// (with the seller in "sold_by" and the dollar figures of the sale's rate) and its lines in "sale_items",
// "shifts", "cash_movements", "inventory_movements", "businesses" ("settings" read by `business_rates`),
// "exchange_rates" (every rate each business has had, in the server's columns: "id", "business_id",
// "currency_code", "cup_per_unit", "source", "fetched_at", and "quote", "mode", "stale", "source_timestamp";
// the last row of a business and currency is its current rate, which `business_rates` answers, and a sale
// queued earlier may still name an older one).
void installOutboxProcedures(TestBackend& backend);

// The unit price the server sells `quantity` of `product` (a "products" row) at: its price, or the price of
// the tier that quantity reaches.
Decimal serverUnitPrice(const Json& product, const Decimal& quantity);

// What a sale the server makes on its own (a confirmed catalogue order) carries beyond create_sale's
// parameters.
struct ServerSaleExtras {
    // The sale's "origin" ("catalog").
    QString origin;
    // Added to the total and kept as "delivery_fee_cup".
    Decimal deliveryFee;
};

// Records a sale as create_sale does, with the same checks (prices, stock, payment, rates), numbering and
// stock moves, for the server's procedures that make one. `params` are create_sale's, without the key
// check: the caller answers for not recording twice.
Json recordSale(const Json& params, const RequestContext& context, const ServerSaleExtras& extras);

// The payment settings of the business as `business_rates` answers them: the defaults ("CUP", cash and
// transfer, dollar rate "auto", euro rate "manual", no seller rights) overlaid with the business's
// "settings".
Json businessSettings(TestBackend& backend, const std::string& businessId);

// Makes `rate` (a row of "exchange_rates") the current rate of its business and currency; the ones before it
// stay as its history. The products the business prices or costs in that currency follow it
// (costs::repriceForRate).
void replaceRate(TestBackend& backend, Json rate);

} // namespace verallo
