/*
 * Connects the queued product and stock operations to the sync: a refused creation takes its local
 * row back, stock operations wait out an unknown product, and the products refresh runs with the
 * sync's own database and client.
 */
#include "features/products/data/product_outbox_kinds.h"

#include "core/database/app_database.h"
#include "core/sync/outbox_kinds.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/product_refresh.h"

namespace verallo {

namespace {

// The payload is parsed without exceptions, so an unreadable one, or one without a text "p_id",
// leaves the mirror as it is. The check must stay before the lookup: indexing a const Json by an
// absent key is undefined.
QCoro::Task<> forgetUnconfirmedProduct(SyncContext context, OutboxOp op) {
    const Json payload = Json::parse(op.payload.toStdString(), nullptr, false);
    if (payload.is_object() && payload.value("p_id", Json()).is_string())
        co_await ProductMirror(context.db).remove(qstr(payload["p_id"].get<std::string>()));
}

} // namespace

void registerProductOutboxKinds(OutboxKindRegistry& registry) {
    OutboxKind create{QStringLiteral("create_product"), QStringLiteral("create_product")};
    create.onRefused = forgetUnconfirmedProduct;
    registry.add(std::move(create));
    for (const char* name : {"register_stock_entry", "adjust_inventory", "receive_goods"}) {
        OutboxKind kind{QLatin1String(name), QLatin1String(name)};
        // A product created on this device may still be on its way.
        kind.waitsFor = {QStringLiteral("PRODUCT_NOT_FOUND")};
        registry.add(std::move(kind));
    }
    registry.addRefresh(SyncRefresh{kProductsRefresh, QStringLiteral("products"),
                                    [](SyncContext context, QString businessId) {
                                        return refreshProducts(context.db, context.client, businessId);
                                    }});
}

} // namespace verallo
