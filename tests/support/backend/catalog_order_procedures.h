#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include <vector>

namespace verallo {

class TestBackend;

// One line of an order a customer places: a product of the business and how much of it.
struct CatalogOrderLine {
    QString productId;
    Decimal quantity;
};

// What the public catalogue writes for an order besides its lines.
struct NewCatalogOrder {
    QString customerName;
    QString phone;
    // "delivery", "pickup", or empty for an order that says neither.
    QString deliveryMethod;
    QString province;
    QString municipality;
    QString address;
    QString receiverName;
    QString note;
    Decimal deliveryFee;
    // CUP per dollar the catalogue showed; 0 for none.
    Decimal usdRate;
    std::vector<CatalogOrderLine> lines;
    // When it was placed; now on the backend's clock when not given.
    std::optional<QDateTime> createdAt;
};

// Adds the order to "catalog_orders" as the public catalogue places it: pending, its lines priced as the
// server prices them now (their unit price is kept, so a later change of price shows), its code the next
// of the business ("P-0001"). Returns the row.
Json placeCatalogOrder(TestBackend& backend, const QString& businessId, const NewCatalogOrder& order);

// The orders' procedures, for the business's administrators only (NOT_A_MEMBER, ADMIN_REQUIRED). Needs
// installOutboxProcedures, whose sale they make.
// - confirm_catalog_order (p_business, p_order, p_payment_method, p_payment_status, p_exchange_rate_id,
//   p_use_current_prices, optional p_rates): records the order's sale as create_sale does, with origin
//   "catalog", the order's delivery fee and the note "Pedido <code>": stock falls and the sale is numbered.
//   Without p_use_current_prices a line whose price moved since the order is PRICE_CHANGED; short stock is
//   INSUFFICIENT_STOCK and nothing is recorded. The order becomes "confirmed" with its sale and time.
// - cancel_catalog_order (p_business, p_order): the order becomes "cancelled"; nothing else changes.
// Both refuse an order the business does not have with ORDER_NOT_FOUND (404) and one that is no longer
// pending with ORDER_NOT_PENDING, so a second call after a lost answer changes nothing.
void installCatalogOrderProcedures(TestBackend& backend);

// Two reviews and three orders for the demo shop: one to confirm, one for pickup to a customer who left a
// note, one already confirmed.
void seedDemoOrdersAndReviews(TestBackend& backend, const QString& businessId);

} // namespace verallo
