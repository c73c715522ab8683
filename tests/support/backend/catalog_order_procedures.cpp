/*
 * Takes a catalogue order from placing to its end. placeCatalogOrder stores names, prices and
 * totals as they are at that moment in a pending row; later an administrator confirms it, which
 * builds a sale from the stored lines and passes it to recordSale, or cancels it. Both go through
 * pendingOrder, so an order is settled at most once. The demo orders are placed by the same
 * function as any other.
 */
#include "support/backend/catalog_order_procedures.h"

#include "core/json/json_decimal.h"
#include "support/backend/business_rows.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

namespace verallo {

namespace {

using namespace procedures;

const QString kOrders = QStringLiteral("catalog_orders");

Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(sstr(text));
}

// The administrator's order `p_order`, still pending.
Json& pendingOrder(const Json& params, const RequestContext& context) {
    // The role is checked before the order is searched, so a caller without rights learns nothing
    // about which orders exist. An order of another business counts as not found.
    const Json& business = administeredBusiness(params, context);
    for (Json& order : context.backend.table(kOrders))
        if (order.value("id", Json()) == params.value("p_order", Json()) &&
            order.value("business_id", Json()) == business.value("id", Json())) {
            // A second confirmation or cancellation ends here with an error; it does not repeat
            // the first answer.
            if (order.value("status", Json()) != Json("pending"))
                throw RpcError::business(QStringLiteral("ORDER_NOT_PENDING"));
            return order;
        }
    throw RpcError::business(QStringLiteral("ORDER_NOT_FOUND"), 404);
}

// Sells the order's lines and then marks it confirmed. `order` refers to the row inside the table,
// so nothing called before the last assignment may add or remove catalogue orders.
Json confirmCatalogOrder(const Json& params, const RequestContext& context) {
    Json& order = pendingOrder(params, context);
    // There is no default: null or the text "true" is refused, so that the caller has to choose
    // which prices apply.
    const Json currentPrices = params.value("p_use_current_prices", Json());
    if (!currentPrices.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_INPUT"));
    const QString business = text(params, "p_business");
    Json items = Json::array();
    // Only the product and the quantity are always taken from the stored line. If it was ordered
    // at 100 and the product now costs 120, current prices make 120 the expected unit price, and
    // the order's own prices make it 100.
    for (const Json& line : order.value("items", Json::array())) {
        const Decimal quantity = decimalFromJson(line.value("quantity", Json(0)));
        Json& product = existingProduct(context.backend, business, text(line, "product_id"));
        const Decimal expected = currentPrices.get<bool>()
                                     ? serverUnitPrice(product, quantity)
                                     : decimalFromJson(line.value("unit_price_cup", Json(0)));
        items.push_back(Json{{"product_id", line.value("product_id", Json())},
                             {"quantity", number(quantity)},
                             {"expected_unit_price_cup", number(expected)},
                             {"discount_cup", 0}});
    }
    // The idempotency key comes from the order's id, so each attempt to confirm the same order
    // carries the same key.
    Json sale{{"p_business", sstr(business)},
              {"p_idempotency_key", "catalog-order:" + order.value("id", std::string())},
              {"p_items", std::move(items)},
              {"p_discount_cup", 0},
              {"p_payment_method", params.value("p_payment_method", Json())},
              {"p_payment_status", params.value("p_payment_status", Json())},
              {"p_notes", "Pedido " + order.value("code", std::string())},
              {"p_exchange_rate_id", params.value("p_exchange_rate_id", Json())},
              {"p_sold_at", nullptr}};
    // Passed on only when the caller sent it, so that the sale can tell absent rates from null
    // ones.
    if (params.contains("p_rates"))
        sale["p_rates"] = params["p_rates"];
    // The delivery fee travels beside the sale, with its catalogue origin, because it is no
    // product and has no line among the items.
    const Decimal fee = decimalFromJson(order.value("delivery_fee_cup", Json()));
    const Json made = recordSale(sale, context, ServerSaleExtras{QStringLiteral("catalog"), fee});
    // Set only after recordSale has returned: if it throws, the order stays pending and can be
    // confirmed again.
    order["status"] = "confirmed";
    order["resolved_at"] = nowIso(context.backend);
    order["sale_id"] = made.value("sale_id", Json());
    return made;
}

// Makes no sale, so "sale_id" stays null; the time of resolution is recorded as for a confirmed
// order.
Json cancelCatalogOrder(const Json& params, const RequestContext& context) {
    Json& order = pendingOrder(params, context);
    order["status"] = "cancelled";
    order["resolved_at"] = nowIso(context.backend);
    return nullptr;
}

} // namespace

// Prices come from the product and the quantity at this moment, not from the caller, and are
// stored with the product's name, so later changes to the product leave the order as the customer
// saw it.
Json placeCatalogOrder(TestBackend& backend, const QString& businessId, const NewCatalogOrder& order) {
    Json items = Json::array();
    Decimal subtotal;
    for (const CatalogOrderLine& line : order.lines) {
        const Json& product = existingProduct(backend, businessId, line.productId);
        const Decimal unit = serverUnitPrice(product, line.quantity);
        // Rounded per line before adding, so that the subtotal equals the sum of the lines shown:
        // two lines of 1.25 at 10.33 give 12.91 each and 25.82 together, where the exact products
        // would add up to 25.825.
        const Decimal total = (unit * line.quantity).round(2);
        subtotal += total;
        items.push_back(Json{{"product_id", sstr(line.productId)},
                             {"name", product.value("name", Json())},
                             {"quantity", number(line.quantity)},
                             {"unit_price_cup", number(unit)},
                             {"line_total_cup", number(total)}});
    }
    // Codes count the orders of each business separately, whatever their status: the first is
    // "P-0001", the thirteenth "P-0013", and after "P-9999" they grow a digit. They stay unique as
    // long as no order is removed.
    int placed = 0;
    for (const Json& row : backend.table(kOrders))
        if (row.value("business_id", Json()) == sstr(businessId))
            ++placed;
    // Any other method stores a null fee rather than 0, which tells an order without delivery from
    // one delivered free.
    const bool delivery = order.deliveryMethod == QLatin1String("delivery");
    Json row{{"id", newId()},
             {"business_id", sstr(businessId)},
             {"code", sstr(QStringLiteral("P-%1").arg(placed + 1, 4, 10, QLatin1Char('0')))},
             {"customer_name", textOrNull(order.customerName)},
             {"note", textOrNull(order.note)},
             {"items", std::move(items)},
             {"total_cup", number(subtotal + order.deliveryFee)},
             {"usd_rate", order.usdRate.isZero() ? Json(nullptr) : number(order.usdRate)},
             {"status", "pending"},
             {"created_at",
              order.createdAt ? sstr(order.createdAt->toUTC().toString(Qt::ISODateWithMs)) : nowIso(backend)},
             {"resolved_at", nullptr},
             {"sale_id", nullptr},
             {"delivery_method", textOrNull(order.deliveryMethod)},
             {"province", textOrNull(order.province)},
             {"municipality", textOrNull(order.municipality)},
             {"address", textOrNull(order.address)},
             {"phone", textOrNull(order.phone)},
             {"receiver_name", textOrNull(order.receiverName)},
             {"subtotal_cup", number(subtotal)},
             {"delivery_fee_cup", delivery ? number(order.deliveryFee) : Json(nullptr)}};
    // The table gets its own copy: changing the returned row does not change the stored order.
    backend.table(kOrders).push_back(row);
    return row;
}

void installCatalogOrderProcedures(TestBackend& backend) {
    // "p_rates" stands in the second list, apart from the required names; confirmCatalogOrder
    // accepts a call without it.
    backend.registerProcedure(
        QStringLiteral("confirm_catalog_order"),
        ProcedureParams{{"p_business", "p_order", "p_payment_method", "p_payment_status",
                         "p_exchange_rate_id", "p_use_current_prices"},
                        {"p_rates"}},
        confirmCatalogOrder, Access::Admin);
    backend.registerProcedure(QStringLiteral("cancel_catalog_order"),
                              ProcedureParams{{"p_business", "p_order"}}, cancelCatalogOrder, Access::Admin);
}

void seedDemoOrdersAndReviews(TestBackend& backend, const QString& businessId) {
    // Order times are counted back from the backend's clock, so the demo orders keep the same age
    // whatever time it shows.
    const QDateTime now = backend.clock().now();
    std::vector<QString> products;
    for (const Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(businessId))
            products.push_back(qstr(product.value("id", std::string())));
    // The orders below use the products at positions 0 to 3. With fewer than four, nothing is
    // seeded, not even the reviews.
    if (products.size() < 4)
        return;
    // Placed first, so it gets the lowest code of the three although it is the most recent: codes
    // follow the order of placing, not "created_at". The quantity 2.5 gives the demo a fractional
    // line.
    NewCatalogOrder delivery{.customerName = QStringLiteral("Marta"),
                             .phone = QStringLiteral("+53 5123 4567"),
                             .deliveryMethod = QStringLiteral("delivery"),
                             .province = QStringLiteral("La Habana"),
                             .municipality = QStringLiteral("Plaza de la Revolución"),
                             .address = QStringLiteral("Calle 23 entre L y M, apto 4"),
                             .receiverName = QStringLiteral("Marta"),
                             .deliveryFee = Decimal(250),
                             .usdRate = Decimal(410),
                             .lines = {{products[0], Decimal(6)}, {products[3], Decimal::parse("2.5")}},
                             .createdAt = now.addSecs(-20 * 60)};
    placeCatalogOrder(backend, businessId, delivery);
    // Without delivery there is no address or receiver, and those fields are stored as null.
    NewCatalogOrder pickup{.customerName = QStringLiteral("Luis"),
                           .phone = QStringLiteral("5234-5678"),
                           .deliveryMethod = QStringLiteral("pickup"),
                           .note = QStringLiteral("Paso a recogerlo después de las 5"),
                           .usdRate = Decimal(410),
                           .lines = {{products[2], Decimal(12)}},
                           .createdAt = now.addSecs(-3 * 3600)};
    placeCatalogOrder(backend, businessId, pickup);
    NewCatalogOrder cancelled{.customerName = QStringLiteral("Yanet"),
                              .deliveryMethod = QStringLiteral("pickup"),
                              .lines = {{products[1], Decimal(2)}},
                              .createdAt = now.addDays(-1)};
    Json row = placeCatalogOrder(backend, businessId, cancelled);
    // The stored row is searched by id because `row` is only a copy. It is changed directly, as
    // cancelCatalogOrder needs an administrator's request, and its resolution takes the creation
    // time instead of the present.
    for (Json& order : backend.table(kOrders))
        if (order.value("id", Json()) == row.value("id", Json())) {
            order["status"] = "cancelled";
            order["resolved_at"] = order["created_at"];
        }

    // The reviews have fixed times, unlike the orders. The second has neither text nor order code,
    // so that readers of the table meet both nulls.
    Json& reviews = backend.table(QStringLiteral("catalog_reviews"));
    reviews.push_back(Json{{"id", newId()},
                           {"business_id", sstr(businessId)},
                           {"rating", 5},
                           {"text", "Todo llegó rápido y bien empacado."},
                           {"name", "Carmen"},
                           {"created_at", "2026-11-20T15:30:00.000Z"},
                           {"order_code", "P-0000"}});
    reviews.push_back(Json{{"id", newId()},
                           {"business_id", sstr(businessId)},
                           {"rating", 4},
                           {"text", nullptr},
                           {"name", "Pedro"},
                           {"created_at", "2026-11-18T10:05:00.000Z"},
                           {"order_code", nullptr}});
}

} // namespace verallo
