/*
 * Stands in for the server in tests: sales with their undo and collection, manual rates, new
 * products, goods receipts and stock corrections, all working on JSON tables held by a
 * TestBackend. installOutboxProcedures binds each handler to a procedure name, and passes most of
 * the writing ones through one KeyStore keyed on a request or row id. A handler reads its
 * parameters, refuses bad ones with an RpcError code, then changes rows; stock goes through
 * moveStock and costs through the costs functions. Sales depend on the rest: they read product
 * rows for price and stock, exchange_rates for the dollar figures and businessSettings for the
 * accepted payment methods.
 */
#include "support/backend/outbox_procedures.h"

#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "core/money/pay_method.h"
#include "support/backend/cost_rules.h"
#include "support/backend/procedure_support.h"
#include "support/backend/shift_procedures.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

namespace {

using namespace procedures;

// The limit is inclusive: a sale of 200 lines passes and one of 201 is refused with
// TOO_MANY_ITEMS.
constexpr int kMaxItems = 200;

// The unit price for a quantity, by the server's tier rule: of the tiers whose minimum is at most the
// quantity and whose price is below the normal one, the largest minimum (the last of equal ones). Written
// here and not taken from the application: a server that shared the client's rule could not catch the client
// getting it wrong. (The test backend links the core alone.)
Decimal tierPrice(const Json& product, const Decimal& quantity) {
    // A product without a price counts as 0, and then a tier would need a negative price to apply,
    // because a tier must be strictly below the base.
    const Decimal base = decimalFromJson(product.value("price_cup", Json(0)));
    const Json tiers = product.value("price_tiers", Json::array());
    Decimal price = base;
    std::optional<Decimal> chosenMin;
    if (tiers.is_array())
        for (const Json& tier : tiers) {
            const Decimal min = decimalFromJson(tier.value("min_quantity", Json(0)));
            const Decimal unit = decimalFromJson(tier.value("unit_price_cup", Json(0)));
            // The largest minimum wins even when a smaller one is cheaper. With a base of 100 and
            // tiers 10 at 70 and 50 at 80, a quantity of 60 takes 70 first and then 80, since 50
            // >= 10. A quantity of exactly 10 already gets 70. The tiers need not be sorted,
            // because chosenMin remembers the best minimum so far.
            if (min <= quantity && unit < base && (!chosenMin || min >= *chosenMin)) {
                price = unit;
                chosenMin = min;
            }
        }
    return price;
}

// Sale numbers run per business. The last one given is kept, so numbering stays cheap for long runs, for as
// long as no other path (a seeder, a confirmed catalogue order) adds sales: then the business is counted
// again.
struct SaleNumbers {
    // The highest number handed out so far, by business id.
    std::map<std::string, int> last;
    // The size the whole sales table, across businesses, should have at the next call if nothing
    // else added a row.
    size_t salesSeen = 0;
};

// Returns the highest sale number of the business plus one, from the cache when the table has the
// expected size and otherwise by scanning. It writes no row itself: the caller must append exactly
// one sale afterwards, or the size kept in the cache will not match. Without a cache it scans on
// every call.
int nextSaleNumber(TestBackend& backend, const std::string& business, SaleNumbers* cache) {
    const Json& sales = backend.table(QStringLiteral("sales"));
    if (cache && cache->salesSeen == sales.size())
        if (auto known = cache->last.find(business); known != cache->last.end()) {
            // The extra one stands for the row the caller is about to append. With 5 sales in the
            // table salesSeen becomes 6, and the next call finds 6 rows and trusts the cache.
            cache->salesSeen = sales.size() + 1;
            return ++known->second;
        }
    // A business with no sales yet keeps 0 here, so its first sale gets number 1.
    int highest = 0;
    for (const Json& sale : sales)
        if (auto it = sale.find("business_id"); it != sale.end() && *it == business)
            highest = std::max(highest, sale.value("sale_number", 0));
    if (cache) {
        cache->last[business] = highest + 1;
        cache->salesSeen = sales.size() + 1;
    }
    return highest + 1;
}

// The rate `rateId` among those the business has had (the table keeps the replaced ones: a sale queued
// offline may name one of them).
const Json* rateRow(TestBackend& backend, const std::string& business, const Json& rateId) {
    // A null or non-string id matches nothing, so callers that allow a sale without a rate must
    // test for null before they treat a missing row as an error.
    if (!rateId.is_string())
        return nullptr;
    // The business is compared as well as the id, so a rate of another business counts as unknown.
    // The pointer leads into the table and must not be kept across an append to exchange_rates.
    for (const Json& rate : backend.table(QStringLiteral("exchange_rates")))
        if (rate.value("business_id", Json()) == business && rate.value("id", Json()) == rateId)
            return &rate;
    return nullptr;
}

bool knownRate(TestBackend& backend, const std::string& business, const Json& rateId) {
    return rateRow(backend, business, rateId) != nullptr;
}

// Reads a discount in CUP. A missing key means 0, while a negative or unreadable amount is
// answered with INVALID_DISCOUNT, so that a FormatException does not reach the client as something
// other than a business error.
Decimal amountParam(const Json& params, const char* key) {
    try {
        const Decimal amount = decimalFromJson(params.value(key, Json(0)));
        if (amount.isNegative())
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        return amount;
    } catch (const FormatException&) {
        throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
    }
}

// Serves both the create_sale procedure and recordSale. It runs in two phases: first every check
// over the whole cart, collecting the stock moves and sale lines in memory, then the writes. A new
// check belongs before nextSaleNumber, so that a refused sale leaves no stock movement or row
// behind. With extras, the origin and the delivery fee come from the calling code and not from the
// request.
Json createSale(SaleNumbers* numbers, const Json& params, const RequestContext& context,
                const ServerSaleExtras* extras = nullptr) {
    TestBackend& backend = context.backend;
    const QString role = requireMember(params, context);
    const QString business = text(params, "p_business");
    requireShiftToSell(backend, business, context.userId, role);
    const std::string businessKey = sstr(business);
    // Selling below zero stock needs a literal true in the request and an administrator;
    // membership alone is enough for the other sales.
    const bool allowNegative = params.value("p_allow_negative", false) == true;
    if (allowNegative)
        requireAdmin(params, context);
    // An origin given through extras skips the check below, so server code can record origins that
    // a client may not claim. A client's origin must be "online" or "offline", and a missing one
    // means "online".
    const QString origin = extras                        ? extras->origin
                           : params.contains("p_origin") ? text(params, "p_origin")
                                                         : QStringLiteral("online");
    if (!extras && origin != QLatin1String("online") && origin != QLatin1String("offline"))
        throw RpcError::business(QStringLiteral("INVALID_ORIGIN"));

    const QDateTime now = backend.clock().now();
    QDateTime soldAt = now;
    if (params.contains("p_sold_at") && !params["p_sold_at"].is_null()) {
        // Both ends of the range are accepted. If the server says 12:00:00, a sale stamped
        // 12:05:00 passes and 12:05:01 is refused; on the other side exactly 30 days back still
        // passes. Unreadable text gives an invalid date and the same error.
        soldAt = QDateTime::fromString(text(params, "p_sold_at"), Qt::ISODateWithMs);
        // A device clock far off the server's is refused rather than trusted.
        if (!soldAt.isValid() || soldAt > now.addSecs(300) || soldAt < now.addDays(-30))
            throw RpcError::business(QStringLiteral("INVALID_SOLD_AT"));
    }

    // Only a method the shop accepts: one it turned off is refused, whatever the device still offers.
    const Json method = params.value("p_payment_method", Json("cup_cash"));
    const Json enabled = businessSettings(backend, businessKey).value("payment_methods", Json::array());
    // The type test has to come first, because get<std::string> throws on any other JSON type. The
    // method must then be one the core knows and also be in the shop's own list.
    if (!method.is_string() || !payMethodOf(qstr(method.get<std::string>())) ||
        std::find(enabled.begin(), enabled.end(), method) == enabled.end())
        throw RpcError::business(QStringLiteral("INVALID_PAYMENT_METHOD"));
    // A "pending" sale is one that collectSale can later turn into a paid one. A wrong status
    // shares the error code of a wrong method.
    const Json paymentStatus = params.value("p_payment_status", Json("paid"));
    if (paymentStatus != "paid" && paymentStatus != "pending")
        throw RpcError::business(QStringLiteral("INVALID_PAYMENT_METHOD"));
    // The rate is optional: without one the sale is stored with null dollar figures. An id that is
    // given must belong to this business, though it may be a rate that has since been replaced.
    const Json rateId = params.value("p_exchange_rate_id", Json());
    if (!rateId.is_null() && !knownRate(backend, businessKey, rateId))
        throw RpcError::business(QStringLiteral("INVALID_EXCHANGE_RATE"));
    const Json rates = params.value("p_rates", Json::object());
    if (!rates.is_object())
        throw RpcError::business(QStringLiteral("INVALID_EXCHANGE_RATE"));
    // The values are rate ids. A null value is refused here, unlike a null p_exchange_rate_id,
    // since rateRow finds nothing for it.
    for (const auto& [currency, id] : rates.items())
        if (!knownRate(backend, businessKey, id))
            throw RpcError::business(QStringLiteral("INVALID_EXCHANGE_RATE"));

    const Json items = params.value("p_items", Json::array());
    if (!items.is_array() || items.empty())
        throw RpcError::business(QStringLiteral("EMPTY_CART"));
    if (items.size() > kMaxItems)
        throw RpcError::business(QStringLiteral("TOO_MANY_ITEMS"));

    // Everything is checked before any stock moves.
    std::vector<std::pair<Json*, Decimal>> moves;
    // The lines are built without their sale_id, which is added once the whole cart has passed and
    // the id exists.
    Json lines = Json::array();
    Decimal subtotal = 0;
    for (const Json& item : items) {
        const Decimal quantity = positiveQuantity(item);
        // The address of the product row is kept in moves and also identifies the product when the
        // cart names it twice. It stays valid because nothing in this function appends to the
        // products table.
        Json* product = &existingProduct(backend, business, text(item, "product_id"));
        if (!product->value("is_active", true))
            throw RpcError::business(QStringLiteral("PRODUCT_INACTIVE"));
        // Half a light bulb is no sale: a product sold by whole units takes whole quantities.
        if (product->value("allows_fraction", false) != Json(true) && quantity.round(0) != quantity)
            throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
        // The tier depends on the quantity of this line alone. With a tier from 10 units, two
        // lines of 6 of the same product both pay the normal price.
        const Decimal price = tierPrice(*product, quantity);
        // The client sends the price it computed, and any difference from the server's refuses the
        // sale. This catches both a price edited meanwhile and a client that applies the tiers
        // differently.
        if (decimalParam(item, "expected_unit_price_cup") != price)
            throw RpcError::business(QStringLiteral("PRICE_CHANGED"));
        // Each line is rounded to cents before its discount is taken off, so the subtotal is a sum
        // of rounded lines. For example 0.333 at 12.50 is 4.1625, which becomes 4.16, and a
        // discount of 0.16 leaves 4.00.
        const Decimal gross = (quantity * price).round(2);
        const Decimal lineDiscount = amountParam(item, "discount_cup");
        if (lineDiscount > gross)
            throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));
        // Stock has not moved yet, so earlier lines of the same product must be added to this one.
        // With 5 in stock and two lines of 3, the second line wants 6 and is refused, although
        // each line alone would fit.
        Decimal wanted = quantity;
        for (const auto& [other, q] : moves)
            if (other == product)
                wanted += q;
        if (!allowNegative && decimalFromJson(product->value("stock_quantity", Json(0))) < wanted)
            throw RpcError::business(QStringLiteral("INSUFFICIENT_STOCK"));
        moves.emplace_back(product, quantity);
        subtotal += gross - lineDiscount;
        // The name and the price are copied into the line, so a later change to the product does
        // not alter what was sold.
        lines.push_back(Json{{"id", newId()},
                             {"business_id", businessKey},
                             {"product_id", (*product)["id"]},
                             {"product_name_snapshot", (*product)["name"]},
                             {"quantity", number(quantity)},
                             {"returned_quantity", 0},
                             {"unit_price_cup_snapshot", number(price)},
                             {"discount_cup", number(lineDiscount)},
                             {"line_total_cup", number(gross - lineDiscount)}});
    }
    // The ceiling is the subtotal after the line discounts. A discount equal to it is allowed and
    // makes the goods free.
    const Decimal orderDiscount = amountParam(params, "p_discount_cup");
    if (orderDiscount > subtotal)
        throw RpcError::business(QStringLiteral("INVALID_DISCOUNT"));

    // The number is taken after the last cart check, so a refused cart uses none up, and before
    // the sale row is appended, as nextSaleNumber expects.
    const int saleNumber = nextSaleNumber(backend, businessKey, numbers);
    Json& sales = backend.table(QStringLiteral("sales"));
    const std::string saleId = newId();
    const QString key = text(params, "p_idempotency_key");
    // One movement is written for each cart line, even when two lines share a product. The sale id
    // goes along as the reference, which undoSale repeats when it puts the units back.
    for (auto& [product, quantity] : moves)
        moveStock(backend, *product, -quantity, "sale", qstr(saleId));
    // The fee is added after the order discount and is not reduced by it: a subtotal of 500 with
    // 50 off and a fee of 100 gives 550.
    const Decimal deliveryFee = extras ? extras->deliveryFee : Decimal(0);
    const Decimal total = subtotal - orderDiscount + deliveryFee;
    // The dollar figures of the sale's own rate, as the history shows them.
    Json totalUsd = nullptr, rateValue = nullptr, rateSource = nullptr;
    if (const Json* rate = rateRow(backend, businessKey, rateId)) {
        const Decimal value = decimalFromJson(rate->value("cup_per_unit", Json(0)));
        // The test guards the division below. A rate row without a positive value leaves all three
        // dollar fields null. With the total of 550 and a rate of 440, total_usd is 1.25.
        if (value > Decimal(0)) {
            totalUsd = number((total / value).round(2));
            rateValue = number(value);
            rateSource =
                rate->value("mode", Json()) == "manual" ? Json("manual") : rate->value("source", Json());
        }
    }
    Json& saleItems = backend.table(QStringLiteral("sale_items"));
    // The lines are moved out of the array, so it must not be read after this loop.
    for (Json& line : lines) {
        line["sale_id"] = saleId;
        saleItems.push_back(std::move(line));
    }
    // The row keeps the cart as it was sent, because undoSale reads products and quantities from
    // "items" and finds the sale by "idempotency_key". "sold_at" may come from the device, while
    // "created_at" is the server's time and the one the undo window counts from. A zero delivery
    // fee is stored as null.
    sales.push_back(Json{{"id", saleId},
                         {"business_id", businessKey},
                         {"sale_number", saleNumber},
                         {"idempotency_key", sstr(key)},
                         {"sold_by", sstr(context.userId)},
                         {"origin", sstr(origin)},
                         {"sold_at", sstr(soldAt.toUTC().toString(Qt::ISODateWithMs))},
                         {"created_at", nowIso(backend)},
                         {"items", items},
                         {"subtotal_cup", number(subtotal)},
                         {"discount_cup", number(orderDiscount)},
                         {"delivery_fee_cup", deliveryFee.isZero() ? Json(nullptr) : number(deliveryFee)},
                         {"total_cup", number(total)},
                         {"total_usd", totalUsd},
                         {"exchange_rate_value", rateValue},
                         {"exchange_rate_source", rateSource},
                         {"payment_method", method},
                         {"payment_status", paymentStatus},
                         {"notes", params.value("p_notes", Json())},
                         {"customer_id", nullptr},
                         {"exchange_rate_id", rateId},
                         {"rates", rates},
                         {"collected_by", nullptr},
                         {"collected_at", nullptr},
                         {"status", "completed"}});
    return Json{{"sale_id", saleId}, {"sale_number", saleNumber}};
}

// How long after the server recorded a sale its seller may still undo it.
constexpr qint64 kUndoWindowSeconds = 600;
// How long after a collection the collector may still revert it.
constexpr qint64 kUncollectWindowSeconds = 86400;

// Reads a time column of a stored row. The column must hold text or be absent: a null would make
// value() throw, so uncollectSale tests collected_by, which is set and cleared together with
// collected_at, before it asks for that time.
QDateTime serverTime(const Json& row, const char* key) {
    return QDateTime::fromString(qstr(row.value(key, std::string())), Qt::ISODateWithMs);
}

// Undoes a sale found by the key it was created with, so a device can undo it without knowing the
// server's id. The row stays in the table with the status "undone", keeps its number and is
// refused by completedSale from then on.
Json undoSale(const Json& params, const RequestContext& context) {
    const QString role = requireMember(params, context);
    TestBackend& backend = context.backend;
    const QString business = text(params, "p_business");
    Json* sale = findSale(backend, business, "idempotency_key", text(params, "p_idempotency_key"));
    if (!sale)
        throw RpcError::business(QStringLiteral("SALE_NOT_FOUND"));
    // This comes before the checks of owner and time, so repeating an undo succeeds even after the
    // window has closed, and the stock is not returned twice.
    if ((*sale)["status"] == "undone")
        return Json{{"sale_id", (*sale)["id"]}, {"undone", true}};
    if (role != QLatin1String("admin") && (*sale)["sold_by"] != sstr(context.userId))
        throw RpcError::business(QStringLiteral("NOT_YOUR_SALE"), 403);
    // Counting from created_at gives a sale made offline its full window from the moment it
    // arrives. At 600 seconds the undo still passes, at 601 it is refused.
    if (serverTime(*sale, "created_at").secsTo(backend.clock().now()) > kUndoWindowSeconds)
        throw RpcError::business(QStringLiteral("UNDO_EXPIRED"));
    // Products that no longer have a row are skipped, so a deleted product does not block the undo
    // of the others.
    for (const Json& item : (*sale)["items"])
        if (Json* product = productRow(backend, business, text(item, "product_id")))
            moveStock(backend, *product, decimalParam(item, "quantity"), "sale_cancel",
                      qstr((*sale)["id"].get<std::string>()));
    (*sale)["status"] = "undone";
    return Json{{"sale_id", (*sale)["id"]}, {"undone", true}};
}

// A completed sale of the business by its server id.
Json& completedSale(const Json& params, const RequestContext& context) {
    Json* sale = findSale(context.backend, text(params, "p_business"), "id", text(params, "p_sale"));
    if (!sale)
        throw RpcError::business(QStringLiteral("SALE_NOT_FOUND"));
    // An undone sale can be neither collected nor returned to pending.
    if ((*sale)["status"] != "completed")
        throw RpcError::business(QStringLiteral("SALE_NOT_COMPLETED"));
    return *sale;
}

// Any member may collect, not just the seller. The collector and the time are written on the
// change from pending to paid, so a second member's call does not replace the first one's name.
Json collectSale(const Json& params, const RequestContext& context) {
    requireMember(params, context);
    Json& sale = completedSale(params, context);
    // Collecting a sale that is already paid changes nothing: a repeated collection is harmless.
    if (sale["payment_status"] == "pending") {
        sale["payment_status"] = "paid";
        sale["collected_by"] = sstr(context.userId);
        sale["collected_at"] = nowIso(context.backend);
    }
    return Json{{"sale_id", sale["id"]}, {"payment_status", sale["payment_status"]}};
}

// Reverses collectSale. A sale already pending gets the normal answer before any other check, so a
// repeated call does no harm. Otherwise the collector or an administrator may revert it, up to and
// including 86400 seconds, one day, after the collection.
Json uncollectSale(const Json& params, const RequestContext& context) {
    const QString role = requireMember(params, context);
    Json& sale = completedSale(params, context);
    if (sale["payment_status"] == "pending")
        return Json{{"sale_id", sale["id"]}, {"payment_status", "pending"}};
    // A sale paid at the counter has no collector, so there is no collection to take back.
    if (sale.value("collected_by", Json()).is_null())
        throw RpcError::business(QStringLiteral("NOT_COLLECTED"));
    if (role != QLatin1String("admin") && sale["collected_by"] != sstr(context.userId))
        throw RpcError::business(QStringLiteral("NOT_YOUR_COLLECTION"), 403);
    if (serverTime(sale, "collected_at").secsTo(context.backend.clock().now()) > kUncollectWindowSeconds)
        throw RpcError::business(QStringLiteral("UNCOLLECT_EXPIRED"));
    // The three fields change together; a pending sale that kept its collector would look
    // collected.
    sale["payment_status"] = "pending";
    sale["collected_by"] = nullptr;
    sale["collected_at"] = nullptr;
    return Json{{"sale_id", sale["id"]}, {"payment_status", "pending"}};
}

} // namespace

// Makes a rate current by appending it. Older rows stay, so rateRow still finds them for queued
// sales, while businessRates lets the last row of a currency win. A rate with a value also
// triggers repriceForRate for that business and currency.
void replaceRate(TestBackend& backend, Json rate) {
    const std::string business = rate.value("business_id", std::string());
    const std::string currency = rate.value("currency_code", std::string());
    // Business, currency and value are copied out first, because the row is moved into the table
    // before the repricing needs them.
    const Json value = rate.value("cup_per_unit", Json());
    backend.table(QStringLiteral("exchange_rates")).push_back(std::move(rate));
    if (!value.is_null())
        costs::repriceForRate(backend, business, currency, decimalFromJson(value));
}

namespace {

// The row id comes from the client, so a sale queued offline can name the rate before the server
// has seen it. The role is not checked here but by the Access::Admin given at registration.
Json setManualRate(const Json& params, const RequestContext& context) {
    const Decimal value = decimalParam(params, "p_cup_per_usd");
    if (!(value > Decimal(0)))
        throw RpcError::business(QStringLiteral("INVALID_EXCHANGE_RATE"));
    // The effective time is stored but does not decide which rate is current: businessRates goes
    // by position in the table, so a rate sent with an older time still replaces the one before
    // it.
    const Json effectiveAt = params.value("p_effective_at", Json());
    const std::string at = effectiveAt.is_string() ? effectiveAt.get<std::string>() : nowIso(context.backend);
    replaceRate(context.backend, Json{{"id", sstr(text(params, "p_id"))},
                                      {"business_id", sstr(text(params, "p_business"))},
                                      {"currency_code", "USD"},
                                      {"quote", "CUP"},
                                      {"cup_per_unit", number(value)},
                                      {"mode", "manual"},
                                      {"source", "manual"},
                                      {"source_timestamp", at},
                                      {"fetched_at", at},
                                      {"stale", false}});
    return Json{{"rate_id", sstr(text(params, "p_id"))}};
}

// A quantity parameter of a product: 0 or more with at most 3 decimals, and whole unless the product sells
// fractions; INVALID_QUANTITY otherwise.
Decimal stockParam(const Json& params, const char* key, bool fractions) {
    const Decimal value = params.contains(key) ? decimalParam(params, key) : Decimal(0);
    // Comparing a value with its rounded self tests the number of decimals: 1.2345 differs from
    // its rounding to three and is refused, and 2.5 is refused when the product sells whole units.
    if (value.isNegative() || value.round(3) != value || (!fractions && value.round(0) != value))
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    return value;
}

// The movement just written by moveStock gets what the operation said of it and who did it.
void noteLastMovement(TestBackend& backend, const Json& notes, const RequestContext& context) {
    // This takes the last row of the table, so it must follow its moveStock call directly; another
    // movement in between would receive the note instead. Blank notes are stored as null.
    Json& movement = backend.table(QStringLiteral("inventory_movements")).back();
    const QString text = notes.is_string() ? qstr(notes.get<std::string>()).trimmed() : QString();
    movement["notes"] = text.isEmpty() ? Json(nullptr) : Json(sstr(text));
    movement["created_by"] = sstr(context.userId);
}

// Creates a product under an id chosen by the client. The checks come first, then the row, then
// the opening movement and cost, which both need the stored row.
Json createProduct(const Json& params, const RequestContext& context) {
    TestBackend& backend = context.backend;
    const QString business = text(params, "p_business");
    const QString id = text(params, "p_id");
    const QString name = text(params, "p_name").trimmed();
    if (name.isEmpty())
        throw RpcError::business(QStringLiteral("NAME_REQUIRED"));
    // Answers as PostgreSQL does for a unique violation, with SQLSTATE 23505, and not with a
    // business code.
    if (productRow(backend, business, id))
        throw RpcError::sqlState(QStringLiteral("23505"), QStringLiteral("duplicate key value"));
    const bool fractions = params.value("p_allows_fraction", false) == Json(true);
    // The price must be given, while a missing cost counts as 0.
    const std::optional<Decimal> price = optionalAmount(params, "p_price_cup", 2);
    if (!price)
        throw RpcError::business(QStringLiteral("INVALID_PRICE"));
    const Decimal cost = optionalAmount(params, "p_cost_cup", 2).value_or(Decimal(0));
    const Decimal stock = stockParam(params, "p_initial_stock", fractions);
    // The minimum is read as if fractions were allowed, so a product sold by whole units may still
    // have a minimum of 2.5.
    const Decimal minimum = stockParam(params, "p_min_stock", true);
    Json packSize = nullptr;
    if (params.contains("p_pack_size") && !params["p_pack_size"].is_null()) {
        const Decimal pack = decimalParam(params, "p_pack_size");
        // Unlike a stock quantity, a pack size may not be 0. For a product sold by whole units 12
        // passes and 0.5 is refused; a missing or null size means no pack.
        if (pack.sign() <= 0 || pack.round(3) != pack || (!fractions && pack.round(0) != pack))
            throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
        packSize = number(pack);
    }
    // The row starts with a stock of 0 even when initial units were given, because moveStock below
    // adds them. Starting at 20 and then moving 20 in would count them twice.
    backend.table(QStringLiteral("products"))
        .push_back(Json{{"id", sstr(id)},
                        {"business_id", sstr(business)},
                        {"category_id", params.value("p_category_id", Json())},
                        {"name", sstr(name)},
                        {"sku", params.value("p_sku", Json())},
                        {"description", params.value("p_description", Json())},
                        {"unit", params.value("p_unit", Json("unidad"))},
                        {"allows_fraction", fractions},
                        {"price_cup", number(*price)},
                        {"cost_cup", number(cost)},
                        {"stock_quantity", 0},
                        {"min_stock", number(minimum)},
                        {"is_active", true},
                        {"updated_at", nowIso(backend)},
                        {"image_url", nullptr},
                        {"show_in_catalog", true},
                        {"pack_size", packSize},
                        {"price_tiers", Json::array()}});
    // Taken after the append, since growing the array may move the rows.
    Json& product = backend.table(QStringLiteral("products")).back();
    // The first units get their movement, so that the product's stock page explains them, and the cost it
    // was created with opens its cost history.
    if (stock.sign() > 0) {
        moveStock(backend, product, stock, "initial", id);
        noteLastMovement(backend, nullptr, context);
    }
    // This does not depend on the stock: a product created with a cost and no units opens its
    // history with a quantity of 0.
    if (cost.sign() > 0)
        costs::addToHistory(backend, product, costs::Purchase{stock, cost, nullptr, nullptr, "initial"});
    return Json{{"id", sstr(id)}};
}

// A goods line's unit cost, new price and foreign cost: numbers of 0 or more (INVALID_PRICE) in a currency
// the shop can price in (INVALID_CURRENCY).
struct GoodsLine {
    // Points into the products table, which must not grow while the lines are in use.
    Json* product;
    Decimal quantity;
    // Empty means the goods came without a cost: the stock still rises, but no purchase is
    // recorded and the receipt total ignores the line.
    std::optional<Decimal> unitCost;
    // Empty leaves the product's current price as it is.
    std::optional<Decimal> price;
    Json costAmount = nullptr;
    Json costCurrency = nullptr;
};

// Checks one line of a receipt and changes nothing, so receiveGoods can check them all before it
// writes. The braces evaluate from left to right, so an unknown product is reported before a bad
// quantity.
GoodsLine goodsLine(TestBackend& backend, const QString& business, const Json& item) {
    if (!item.is_object())
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    GoodsLine line{&existingProduct(backend, business, text(item, "product_id")), positiveQuantity(item),
                   optionalAmount(item, "unit_cost_cup"), optionalAmount(item, "price_cup")};
    // The foreign amount and its currency are read just when there is a cost in CUP; without one
    // they are ignored, even if invalid.
    if (line.unitCost) {
        if (const std::optional<Decimal> amount = optionalAmount(item, "cost_amount"))
            line.costAmount = number(*amount);
        const Json currency = item.value("cost_currency", Json());
        if (!currency.is_null() && currency != "CUP" && currency != "USD" && currency != "EUR")
            throw RpcError::business(QStringLiteral("INVALID_CURRENCY"));
        line.costCurrency = currency;
    }
    return line;
}

// Takes in a delivery: all lines are checked into GoodsLine values, then each is applied in turn,
// and one receipt row sums them up. The receipt id is the reference of every movement it causes.
Json receiveGoods(const Json& params, const RequestContext& context) {
    // Sellers receive only where the shop lets them.
    requireAdminOrSetting(params, context, "sellers_can_receive");
    TestBackend& backend = context.backend;
    const QString business = text(params, "p_business");
    const Json items = params.value("p_items", Json::array());
    if (!items.is_array() || items.empty())
        throw RpcError::business(QStringLiteral("EMPTY_CART"));
    // Everything is checked before anything is written.
    std::vector<GoodsLine> lines;
    for (const Json& item : items)
        lines.push_back(goodsLine(backend, business, item));
    const Json supplier = params.value("p_supplier", Json());
    Decimal total = 0;
    QStringList summary;
    for (const GoodsLine& line : lines) {
        Json& product = *line.product;
        // The purchase is recorded before the units are added, so the cost rules see the stock as
        // it was before this line. If a product comes on two lines, the second sees the first
        // already applied.
        if (line.unitCost) {
            costs::recordPurchase(backend, product,
                                  costs::Purchase{line.quantity, *line.unitCost, line.costAmount,
                                                  line.costCurrency, "receipt",
                                                  supplier.is_string() ? supplier : Json(nullptr)});
            // Rounded line by line, as in a sale: 1.255 units at 3.30 cost 4.1415 and add 4.14 to
            // the total.
            total += (line.quantity * *line.unitCost).round(2);
        }
        moveStock(backend, product, line.quantity, "entry", text(params, "p_id"));
        noteLastMovement(backend, params.value("p_notes", Json()), context);
        if (line.price)
            product["price_cup"] = number(*line.price);
        summary << qstr(product["name"].get<std::string>());
    }
    // What a later supplier link of this receipt reads.
    backend.table(QStringLiteral("goods_receipts"))
        .push_back(Json{{"id", sstr(text(params, "p_id"))},
                        {"business_id", sstr(business)},
                        {"created_by", sstr(context.userId)},
                        {"created_at", nowIso(backend)},
                        {"total_cost_cup", number(total)},
                        {"supplier", supplier},
                        {"notes", params.value("p_notes", Json())},
                        {"items_summary", sstr(summary.join(QStringLiteral(", ")))},
                        {"supplier_purchase", nullptr}});
    return Json{{"receipt_id", sstr(text(params, "p_id"))}};
}

// Stock operations are an administrator's (declared so where they are registered): a seller's copy of the app
// could otherwise rewrite the stock.
Json registerStockEntry(const Json& params, const RequestContext& context) {
    // positiveQuantity reads a "quantity" key as cart lines have it, so the parameter is wrapped
    // in a small object to pass the same check.
    const Decimal quantity = positiveQuantity(Json{{"quantity", params.value("p_quantity", Json())}});
    const std::optional<Decimal> unitCost = optionalAmount(params, "p_unit_cost_cup");
    Json& product = existingProduct(context.backend, text(params, "p_business"), text(params, "p_product"));
    // As in receiveGoods, the cost is recorded before the stock moves.
    if (unitCost)
        costs::recordPurchase(context.backend, product,
                              costs::Purchase{quantity, *unitCost, nullptr, nullptr, "entry"});
    moveStock(context.backend, product, quantity, "entry", text(params, "p_idempotency_key"));
    noteLastMovement(context.backend, params.value("p_notes", Json()), context);
    return Json{{"product_id", product["id"]}, {"stock_quantity", product["stock_quantity"]}};
}

// "adjustment" moves either way and needs its reason; "loss" only takes stock away.
Json adjustInventory(const Json& params, const RequestContext& context) {
    // The change is signed. A loss of -3 passes, a loss of 3 is refused, an adjustment may be
    // either, and 0 is refused for both. A loss may come without notes.
    const Decimal delta = decimalParam(params, "p_delta");
    const QString type = text(params, "p_type");
    if (type != QLatin1String("adjustment") && type != QLatin1String("loss"))
        throw RpcError::business(QStringLiteral("INVALID_TYPE"));
    if (delta.sign() == 0 || (type == QLatin1String("loss") && delta.sign() > 0))
        throw RpcError::business(QStringLiteral("INVALID_QUANTITY"));
    if (type == QLatin1String("adjustment") && text(params, "p_notes").trimmed().isEmpty())
        throw RpcError::business(QStringLiteral("REASON_REQUIRED"));
    Json& product = existingProduct(context.backend, text(params, "p_business"), text(params, "p_product"));
    // Keeps the text alive for the call below, which takes a plain C string.
    const std::string reason = sstr(type);
    moveStock(context.backend, product, delta, reason.c_str(), text(params, "p_idempotency_key"));
    noteLastMovement(context.backend, params.value("p_notes", Json()), context);
    return Json{{"product_id", product["id"]}, {"stock_quantity", product["stock_quantity"]}};
}

// Answers with the shop's settings and one rate for each currency, built in three steps: the
// stored rates, then empty entries for accepted currencies that have none, then sorting.
Json businessRates(const Json& params, const RequestContext& context) {
    requireMember(params, context);
    const std::string business = sstr(text(params, "p_business"));
    Json settings = businessSettings(context.backend, business);
    // The newest row of each currency, in the order the currencies first came.
    Json rates = Json::array();
    // The place of each currency in the answer. A later row overwrites the entry at that place:
    // rows of USD 400, EUR 430 and USD 410 give two entries, USD 410 and EUR 430. The places hold
    // until the sort below and must not be used after it.
    std::map<Json, size_t> positions;
    for (const Json& row : context.backend.table(QStringLiteral("exchange_rates"))) {
        if (row.value("business_id", Json()) != business)
            continue;
        Json rate = Json::object();
        for (const auto& [column, value] : row.items()) {
            if (column == "business_id")
                continue;
            static const std::map<std::string, std::string> answerNames{
                {"id", "rate_id"}, {"currency_code", "currency"}, {"cup_per_unit", "value"}};
            // Three columns get the name the client expects; the others keep their own.
            const auto renamed = answerNames.find(column);
            rate[renamed == answerNames.end() ? column : renamed->second] = value;
        }
        if (!rate.contains("quote"))
            rate["quote"] = settings["base_currency"];
        // Read from the stored row, where the column still has its old name.
        const Json currency = row.value("currency_code", Json());
        if (auto known = positions.find(currency); known != positions.end()) {
            rates[known->second] = std::move(rate);
        } else {
            positions.emplace(currency, rates.size());
            rates.push_back(std::move(rate));
        }
    }
    // A foreign currency the shop accepts is listed even before it has a rate, without a value, so that
    // the shop is asked for it and can write it.
    for (const Json& code : settings["payment_methods"]) {
        const std::optional<PayMethod> method =
            code.is_string() ? payMethodOf(qstr(code.get<std::string>())) : std::nullopt;
        if (!method)
            continue;
        const Json currency = sstr(method->currency());
        if (currency == settings["base_currency"] || positions.count(currency))
            continue;
        // Noting the place here too keeps a second payment method in the same currency from adding
        // another empty entry.
        positions.emplace(currency, rates.size());
        rates.push_back(Json{{"rate_id", nullptr},
                             {"currency", currency},
                             {"quote", settings["base_currency"]},
                             {"value", nullptr},
                             {"mode", settings[currency == "USD" ? "usd_rate_mode" : "eur_rate_mode"]},
                             {"source", nullptr},
                             {"source_timestamp", nullptr},
                             {"fetched_at", nullptr},
                             {"stale", false}});
    }
    // The dollar before the euro, whichever got its rate first, so that a rate written later does not move
    // the cards.
    const auto rank = [](const Json& rate) {
        const Json currency = rate.value("currency", Json());
        return currency == "USD" ? 0 : currency == "EUR" ? 1 : 2;
    };
    // The sort must be stable, so that currencies other than the dollar and the euro, which share
    // a rank, keep the order in which they came.
    std::stable_sort(rates.begin(), rates.end(),
                     [&rank](const Json& a, const Json& b) { return rank(a) < rank(b); });
    return Json{{"settings", settings}, {"rates", rates}};
}

} // namespace

// Gives code outside this unit the same tier rule that createSale checks prices against.
Decimal serverUnitPrice(const Json& product, const Decimal& quantity) {
    return tierPrice(product, quantity);
}

// Records a sale made on the server's side, with all the cart checks of a client's sale. It passes
// no number cache, so the number comes from a scan, and the added row makes the table outgrow
// salesSeen. It does not go through the KeyStore.
Json recordSale(const Json& params, const RequestContext& context, const ServerSaleExtras& extras) {
    return createSale(nullptr, params, context, &extras);
}

// Returns the settings of a business over a full set of defaults, so callers can read any of these
// keys without testing for it. An unknown business, or one without a settings object, gets the
// defaults and so accepts cup_cash and cup_transfer.
Json businessSettings(TestBackend& backend, const std::string& businessId) {
    Json settings{
        {"base_currency", "CUP"},       {"payment_methods", Json::array({"cup_cash", "cup_transfer"})},
        {"usd_rate_mode", "auto"},      {"eur_rate_mode", "manual"},
        {"share_products", false},      {"sellers_can_receive", false},
        {"sellers_can_withdraw", false}};
    // Stored keys that have no default are dropped. A stored list replaces the default one whole:
    // payment_methods of just "cup_cash" turns transfers off.
    for (const Json& business : backend.table(QStringLiteral("businesses")))
        if (business.value("id", Json()) == businessId && business.value("settings", Json()).is_object())
            for (const auto& [key, value] : business["settings"].items())
                if (settings.contains(key))
                    settings[key] = value;
    return settings;
}

void installOutboxProcedures(TestBackend& backend) {
    KeyStore keys;
    // The create_sale handler holds its own share of the cache, which keeps it alive after this
    // function returns. Each call of this function makes a new one, so two backends do not mix
    // their numbers.
    auto numbers = std::make_shared<SaleNumbers>();
    backend.registerProcedure(
        QStringLiteral("create_sale"),
        ProcedureParams{{"p_business", "p_idempotency_key", "p_items", "p_discount_cup", "p_payment_method",
                         "p_payment_status", "p_notes", "p_exchange_rate_id", "p_sold_at", "p_origin"},
                        {"p_rates", "p_allow_negative"}},
        keys.wrap(QStringLiteral("create_sale"), "p_idempotency_key",
                  [numbers](const Json& params, const RequestContext& context) {
                      return createSale(numbers.get(), params, context);
                  }));
    backend.registerProcedure(QStringLiteral("undo_sale"),
                              ProcedureParams{{"p_business", "p_idempotency_key"}},
                              keys.wrap(QStringLiteral("undo_sale"), "p_idempotency_key", undoSale));
    // Collecting and uncollecting carry no request key; a repeated call is answered from the state
    // of the sale.
    backend.registerProcedure(QStringLiteral("collect_sale"), ProcedureParams{{"p_business", "p_sale"}},
                              collectSale);
    backend.registerProcedure(QStringLiteral("uncollect_sale"), ProcedureParams{{"p_business", "p_sale"}},
                              uncollectSale);
    // Handlers registered with Access::Admin contain no role check of their own, so dropping it
    // here would leave them without one.
    backend.registerProcedure(QStringLiteral("set_manual_rate"),
                              ProcedureParams{{"p_business", "p_cup_per_usd", "p_id", "p_effective_at"}},
                              keys.wrap(QStringLiteral("set_manual_rate"), "p_id", setManualRate),
                              Access::Admin);
    backend.registerProcedure(
        QStringLiteral("create_product"),
        ProcedureParams{{"p_business", "p_id", "p_name", "p_price_cup", "p_cost_cup", "p_initial_stock",
                         "p_min_stock", "p_unit", "p_allows_fraction", "p_sku", "p_description",
                         "p_category_id"},
                        {"p_pack_size"}},
        keys.wrap(QStringLiteral("create_product"), "p_id", createProduct), Access::Admin);
    // Registered without Access::Admin because sellers may be allowed to receive; receiveGoods
    // decides that from the shop's settings.
    backend.registerProcedure(QStringLiteral("receive_goods"),
                              ProcedureParams{{"p_business", "p_id", "p_items", "p_supplier", "p_notes"}},
                              keys.wrap(QStringLiteral("receive_goods"), "p_id", receiveGoods));
    backend.registerProcedure(
        QStringLiteral("register_stock_entry"),
        ProcedureParams{
            {"p_business", "p_product", "p_quantity", "p_unit_cost_cup", "p_notes", "p_idempotency_key"}},
        keys.wrap(QStringLiteral("register_stock_entry"), "p_idempotency_key", registerStockEntry),
        Access::Admin);
    backend.registerProcedure(
        QStringLiteral("adjust_inventory"),
        ProcedureParams{{"p_business", "p_product", "p_delta", "p_type", "p_notes", "p_idempotency_key"}},
        keys.wrap(QStringLiteral("adjust_inventory"), "p_idempotency_key", adjustInventory), Access::Admin);
    backend.registerProcedure(QStringLiteral("business_rates"), ProcedureParams{{"p_business"}},
                              businessRates);
    // Shifts belong with sales, since createSale calls requireShiftToSell before it looks at the
    // cart.
    installShiftProcedures(backend);
}

} // namespace verallo
