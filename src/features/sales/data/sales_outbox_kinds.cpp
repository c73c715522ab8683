/*
 * Tells the outbox how queued sale operations are sent, and works on those already queued.
 * Registration gives each kind what it needs: a step that completes the payload, a repair after a
 * refusal, or the refusal codes that mean an earlier operation may still be on its way.
 * recentSaleOps lists a user's queued sales, and useCurrentPrices rewrites one sale with the
 * prices of the local product list and queues it again.
 */
#include "features/sales/data/sales_outbox_kinds.h"

#include "core/backend/backend_errors.h"
#include "core/database/app_database.h"
#include "core/json/json_decimal.h"
#include "core/logging/log.h"
#include "core/sync/outbox_kinds.h"
#include "features/products/data/price_tiers.h"
#include "features/products/data/product_keys.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/products/data/product_refresh.h"

#include <map>

namespace verallo {

namespace {

constexpr qint64 kOfflineAgeMs = 60'000;
// The server's refusal of a sale time it does not believe.
const QString kInvalidSoldAt = QStringLiteral("INVALID_SOLD_AT");

// The origin depends on the attempts so far and on the time now, so it is worked out when the
// payload is prepared and not when the sale is made.
void addOrigin(const OutboxOp& op, Json& payload) {
    payload["p_origin"] = sstr(originFor(op.createdAt, appClock().now(), static_cast<int>(op.attempts)));
}

// The server distrusts this device's clock: it stamps the sale itself.
std::optional<Json> withoutSaleTime(const PostgrestException& refusal, const Json& sent) {
    // Only this refusal, and only for a sale that carried a time, is mended. The mended payload
    // has a null time, so a second refusal of the same kind finds nothing to change and the repair
    // cannot loop.
    if (!refusal.message().contains(kInvalidSoldAt) || !sent.contains("p_sold_at") ||
        sent["p_sold_at"].is_null())
        return std::nullopt;
    Json mended = sent;
    mended["p_sold_at"] = nullptr;
    return mended;
}

} // namespace

// Each kind is moved into the registry, so its fields must be set before add().
void registerSaleOutboxKinds(OutboxKindRegistry& registry) {
    OutboxKind create{QStringLiteral("create_sale"), QStringLiteral("create_sale")};
    create.prepare = addOrigin;
    create.mend = withoutSaleTime;
    // The seller's shift start, or a product created on this device, may still be on its way.
    create.waitsFor = {QStringLiteral("SHIFT_REQUIRED"), QStringLiteral("PRODUCT_NOT_FOUND")};
    registry.add(std::move(create));
    // The sale (or the collection) they revert may still be on its way.
    OutboxKind undo{QStringLiteral("undo_sale"), QStringLiteral("undo_sale")};
    undo.waitsFor = {QStringLiteral("SALE_NOT_FOUND")};
    registry.add(std::move(undo));
    // No refusal is listed as a reason to wait for this kind.
    registry.add(OutboxKind{QStringLiteral("collect_sale"), QStringLiteral("collect_sale")});
    OutboxKind uncollect{QStringLiteral("uncollect_sale"), QStringLiteral("uncollect_sale")};
    uncollect.waitsFor = {QStringLiteral("NOT_COLLECTED")};
    registry.add(std::move(uncollect));
}

// A first attempt within a minute is "online": a sale made at 12:00:00 and sent at 12:00:59 is,
// one sent at 12:01:00 is not. Any earlier attempt makes it "offline" whatever its age. If the
// clock was set back the age is negative, which does not count as late.
QString originFor(const QDateTime& createdAt, const QDateTime& now, int attempts) {
    const bool late = createdAt.msecsTo(now) >= kOfflineAgeMs;
    return attempts != 0 || late ? QStringLiteral("offline") : QStringLiteral("online");
}

// Operations that failed are left out and every other status stays in. The row id settles the
// order of sales created at the same instant, and at most 200 are given.
QCoro::Task<QList<OutboxOp>> recentSaleOps(AppDatabase& db, QString businessId, QString userId) {
    Query query;
    query.where = Col(QStringLiteral("business_id")).eq(sqlText(businessId)) &&
                  Col(QStringLiteral("user_id")).eq(sqlText(userId)) &&
                  Col(QStringLiteral("kind")).eq(sqlText(QStringLiteral("create_sale"))) &&
                  Col(QStringLiteral("status")).ne(sqlText(outboxStatusName(OutboxStatus::Failed)));
    query.orderBy = {{QStringLiteral("created_at"), true}, {QStringLiteral("rowid"), true}};
    query.limit = 200;
    co_return co_await db.select(db.outboxOps, query);
}

QCoro::Task<> useCurrentPrices(SyncContext context, OutboxOp op, QString businessId) {
    AppDatabase& db = context.db;
    // Only the refresh may fail without stopping the work. An error in the reads or the requeue
    // further down goes to the caller, and the operation then keeps its old payload.
    try {
        // Through the engine when there is one, so that it joins a product refresh already under way.
        if (context.refresh)
            co_await context.refresh(kProductsRefresh, businessId);
        else
            co_await refreshProducts(db, context.client, businessId);
    } catch (...) {
        // Offline: the mirror as it stands is the best price list there is.
        qCInfo(lcSync).noquote() << "prices not refreshed before re-pricing:"
                                 << errorLogText(std::current_exception());
    }
    Json payload = outboxPayload(op.payload);
    Query query;
    query.where = Col(QStringLiteral("business_id")).eq(sqlText(businessId));
    std::map<QString, Decimal> prices;
    for (const LocalProduct& product : co_await db.select(db.localProducts, query))
        prices[product.id] = product.priceCup;
    const TiersByProduct tiers = parseTiers(co_await db.getValue(kv::tiers.name()));

    if (payload.contains("p_items") && payload["p_items"].is_array()) {
        for (Json& item : payload["p_items"]) {
            // An item without a text product id keeps the price it had, as does one whose product
            // is not in the local list.
            if (!item.is_object() || !item.value("product_id", Json()).is_string())
                continue;
            const QString productId = qstr(item["product_id"].get<std::string>());
            auto price = prices.find(productId);
            if (price == prices.end())
                continue;
            const auto productTiers = tiers.find(productId);
            // The quantity goes into the price because tiers depend on it; a product without tiers
            // gets an empty list. Only the expected unit price is replaced, and the item's other
            // fields stay as they were.
            const Decimal quantity = decimalFromJson(item.value("quantity", Json()));
            item["expected_unit_price_cup"] = decimalToJson(effectivePrice(
                price->second, productTiers == tiers.end() ? QList<PriceTier>() : productTiers->second,
                quantity));
        }
    }
    // The operation is queued again even when no price changed.
    co_await db.requeueOp(op.id, op.status, qstr(payload.dump()));
}

} // namespace verallo
