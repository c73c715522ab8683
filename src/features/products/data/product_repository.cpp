/*
 * Creates and edits products, moves their stock and reads their costs, tiers, photos and barcodes
 * for one business. Creations, goods receipts, entries and adjustments are first written to the
 * local outbox, then a sync pass gets a short wait, and the outbox row read back afterwards
 * decides the result: sent, still queued, or refused with an exception. Everything else is a
 * direct server call with a time limit, so it needs a connection and is not retried here. The
 * member functions hand their arguments and copies of the shared pointers to free coroutines, so
 * work under way does not use the repository object itself. Both paths send amounts as text, and
 * direct answers are checked for shape before they become values.
 */
#include "features/products/data/product_repository.h"

#include "core/async/timeout.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_storage.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/sync/sync_service.h"
#include "core/time/clock.h"
#include "core/time/server_time.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/product_photo.h"
#include "features/products/data/products_log.h"

#include <QUuid>

namespace verallo {

namespace {

// Upper bound on the rows readMovements asks for. It sends one request and does not page, so a
// product with 250 movements yields 200 of them.
constexpr int kMovementsLimit = 200;

// Bare form without braces, since the id goes as text into payloads and local rows. The same value
// serves as outbox id and as the product id or idempotency key inside the payload.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Json text(const QString& value) {
    return Json(sstr(value));
}

// A missing value becomes an explicit JSON null, so the parameter is still named in the call
// instead of being left out.
Json optionalText(const std::optional<QString>& value) {
    return value ? text(*value) : Json(nullptr);
}

Json decimalText(const Decimal& value) {
    return Json(value.toStdString());
}

Json optionalDecimal(const std::optional<Decimal>& value) {
    return value ? decimalText(*value) : Json(nullptr);
}

const QString kAnswer = QStringLiteral("Answer");

// Absent, null and non-string values all read as nullopt without an error, so a number 5 counts as
// missing here. An empty string is still a value.
std::optional<QString> optionalTextOf(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return qstr(it->get<std::string>());
}

// A missing key is handed to Money::parse as null, the same as an explicit null. `json` must be an
// object, because value() throws on other types; listOfObjects checks that for the procedure
// answers.
Decimal decimalOf(const Json& json, const char* key) {
    return Money::parse(json.value(key, Json(nullptr)));
}

// Only an absent or null field is nullopt. Anything else must get through Money::parse, so a
// malformed amount is not mistaken for one that was left out.
std::optional<Decimal> optionalDecimalOf(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return Money::parse(*it);
}

// Throws instead of returning an invalid QDateTime, so one unreadable timestamp fails the whole
// list being read.
QDateTime localTime(const QString& iso) {
    const std::optional<QDateTime> parsed = parseServerTime(iso);
    if (!parsed)
        throw FormatException(QStringLiteral("Not a date-time: ") + iso);
    return parsed->toLocalTime();
}

// Checks every element before the caller uses the first one; an empty list passes. It returns the
// very reference it was given, so the answer must outlive the loop over it, which is why callers
// keep it in a local variable.
const Json& listOfObjects(const Json& answer, const char* procedure) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("%1 did not answer a list").arg(QLatin1String(procedure)));
    for (const Json& element : answer)
        if (!element.is_object())
            throw FormatException(
                QStringLiteral("%1 answered a list with a non-object").arg(QLatin1String(procedure)));
    return answer;
}

// Throws NOT_SIGNED_IN without a session. The queueing functions call it before their first write,
// so a signed-out user leaves nothing behind in the outbox.
QString signedInUser(BackendClient& client) {
    const auto& session = client.auth().currentSession();
    if (!session)
        throw StateError(QStringLiteral("NOT_SIGNED_IN"));
    return session->user.id;
}

// The user must belong to the business before anything is written for it locally; the membership copy is
// what the application itself runs on, online or not.
QCoro::Task<> requireMembership(std::shared_ptr<AppDatabase> db, QString userId, QString businessId) {
    // Reads the local copy only, so the check also works offline. No copy at all leaves `member`
    // false.
    const std::optional<QString> stored = co_await db->getValue(kv::membership(userId).name());
    bool member = false;
    if (stored) {
        try {
            const Json map = Json::parse(sstr(*stored));
            // A copy for another business, one without "business_id" and one that is not an object
            // all compare as false, without throwing.
            member = map.is_object() && map.value("business_id", Json(nullptr)) == sstr(businessId);
        } catch (const Json::exception&) {
            // An unreadable copy proves no membership: refused below.
            qCWarning(lcDatabase).noquote()
                << "membership copy unreadable:" << errorLogText(std::current_exception());
        }
    }
    if (!member)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
}

// An operation to queue, and the local row that stands for it until the server has it.
struct QueuedOp {
    // Stored with the outbox row; creationPending compares it with "create_product" to recognise a
    // creation.
    QString kind;
    // Id of the outbox row, used to read the row back after the sync pass. For a creation it is
    // also the product's id.
    QString opId;
    // Named parameters of the operation, saved as JSON text in the outbox so that they survive
    // until the operation is sent.
    Json payload;
    // Set for creations only. Receipts, entries and adjustments pass none, so queueing them does
    // not touch the local product row.
    std::optional<LocalProductChanges> optimistic;
};

// Queues `ops` in one transaction (each with its optimistic row, written with it: never listed with nothing
// to send it), runs one pass and waits a moment for it; each row as it stands then (none when it is gone).
QCoro::Task<QList<std::optional<OutboxOp>>>
queueAndRun(BackendClient* client, std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync,
            QString businessId, QList<QueuedOp> ops, ProductRepository::Alongside alongside = {}) {
    // Taken before the first suspension and stored with each operation, so the rows belong to
    // whoever was signed in when the change was made.
    const QString userId = signedInUser(*client);
    const QDateTime now = appClock().now();
    // The lambda captures by reference, which holds because co_await keeps this coroutine's frame,
    // with `ops` and `userId`, alive until the batch is done.
    co_await db->batch([&](Batch& b) {
        for (const QueuedOp& op : ops) {
            // Overwrites a local row with the same id, whereas the operation below is a plain
            // insert with no conflict handling: each operation needs an id that is not in the
            // outbox yet.
            if (op.optimistic)
                b.insertOnConflictUpdate(db->localProducts, *op.optimistic);
            b.insert(db->outboxOps, OutboxOpChanges::insert(op.opId, businessId, userId, op.kind,
                                                            qstr(op.payload.dump()), now, now));
        }
        // The caller's own writes join the same transaction, so they are kept or rolled back
        // together with the operations.
        if (alongside)
            alongside(b);
    });
    // The operations are already committed at this point, so an error or timeout here loses
    // nothing and is only logged. The log line uses ops.front(), so `ops` must not be empty:
    // createProducts returns early on an empty list and queueOp passes exactly one.
    try {
        co_await timeout(sync->run(businessId, true), ProductRepository::kQueueWait);
    } catch (...) {
        // Slow or unreachable: the run goes on by itself and the rows read below say where things stand.
        qCInfo(lcSync).noquote() << ops.front().kind
                                 << "not confirmed in time:" << errorLogText(std::current_exception());
    }
    // All read back in one job on the worker: the wizard's thirty rows cost one round trip, not thirty.
    QStringList ids;
    // Collected first so that the job below can capture plain ids by value instead of referring to
    // this coroutine's data from the worker.
    for (const QueuedOp& op : ops)
        ids << op.opId;
    // Gives one entry per id in the order of `ops`, with nullopt where the row is gone, so callers
    // can match results to operations by index.
    co_return co_await db->run<QList<std::optional<OutboxOp>>>([ids](Executor& ex) {
        QList<std::optional<OutboxOp>> rows;
        for (const QString& id : ids)
            rows.append(
                ex.single(OutboxOps(), Query{Col(QStringLiteral("id")).eq(sqlText(id)), {}, std::nullopt}));
        return rows;
    });
}

// Whether the server has the row: true once sent, false while it waits; StateError with the server's reason
// when it was refused.
bool sentOrQueued(const std::optional<OutboxOp>& op) {
    // No row means there is no status to report, so this counts as a failure and not as "still
    // queued".
    if (!op)
        throw StateError(QStringLiteral("NOT_FOUND"));
    switch (op->status) {
    case OutboxStatus::Synced:
        return true;
    case OutboxStatus::Pending:
    case OutboxStatus::Syncing:
        return false;
    // Both refused states leave the switch for the throw below, which carries the stored reason,
    // or NOT_FOUND when that reason is absent or empty.
    case OutboxStatus::Conflict:
    case OutboxStatus::Failed:
        break;
    }
    throw StateError(op->lastError && !op->lastError->isEmpty() ? *op->lastError
                                                                : QStringLiteral("NOT_FOUND"));
}

// Queues the operation and waits a moment for its answer; whether the server has it. `optimistic` is the
// local row that stands for it until then, written in the same transaction.
QCoro::Task<bool> queueOp(BackendClient* client, std::shared_ptr<AppDatabase> db,
                          std::shared_ptr<SyncService> sync, QString kind, QString businessId, QString opId,
                          Json payload, std::optional<LocalProductChanges> optimistic = std::nullopt,
                          ProductRepository::Alongside alongside = {}) {
    // One operation in, so one entry out, and front() exists. Offline, the operation stays Pending
    // and the result is false; only a refusal or a vanished row throws.
    const QList<std::optional<OutboxOp>> rows = co_await queueAndRun(
        client, db, sync, businessId, {QueuedOp{kind, opId, std::move(payload), std::move(optimistic)}},
        std::move(alongside));
    co_return sentOrQueued(rows.front());
}

// The "create_product" operation of `p` under a new id, with the local row that lists it meanwhile.
QueuedOp newProductOp(const ProductRepository::NewProduct& p) {
    // This one id becomes the local row's id, "p_id" and the outbox id. That is what lets
    // creationPending find the operation from a product id alone; separate ids would break that
    // lookup.
    const QString id = newUuid();
    // The local row shows the initial stock at once. Cost and description are not set on it; they
    // travel only in the payload.
    LocalProductChanges row = LocalProductChanges::insert(
        id, p.businessId, p.name, p.unit, p.allowsFraction, p.priceCup, p.initialStock, p.minStock, true,
        appClock().now(), p.sku ? Value<QString>(*p.sku) : Value<QString>::null(),
        p.categoryId ? Value<QString>(*p.categoryId) : Value<QString>::null());
    // Written as an explicit null when there is no pack size, so the column is set either way.
    row.packSize = p.packSize ? Value<Decimal>(*p.packSize) : Value<Decimal>::null();

    Json payload{{"p_business", text(p.businessId)},
                 {"p_id", text(id)},
                 {"p_name", text(p.name)},
                 {"p_price_cup", decimalText(p.priceCup)},
                 {"p_cost_cup", decimalText(p.costCup)},
                 {"p_initial_stock", decimalText(p.initialStock)},
                 {"p_min_stock", decimalText(p.minStock)},
                 {"p_unit", text(p.unit)},
                 {"p_allows_fraction", p.allowsFraction},
                 {"p_sku", optionalText(p.sku)},
                 {"p_description", optionalText(p.description)},
                 {"p_category_id", optionalText(p.categoryId)}};
    // Left out altogether when there is none, unlike "p_sku" or "p_category_id", which are sent as
    // null.
    if (p.packSize)
        payload["p_pack_size"] = decimalText(*p.packSize);
    return QueuedOp{QStringLiteral("create_product"), id, std::move(payload), std::move(row)};
}

QCoro::Task<QString> createProduct(BackendClient* client, std::shared_ptr<AppDatabase> db,
                                   std::shared_ptr<SyncService> sync, ProductRepository::NewProduct p) {
    // Checked before the optimistic row: a row written for nobody would never be sent nor removed.
    const QString userId = signedInUser(*client);
    // Runs before newProductOp's row is stored, so a user outside the business gets NOT_A_MEMBER
    // and no local product appears.
    co_await requireMembership(db, userId, p.businessId);
    QueuedOp op = newProductOp(p);
    // Copied before parts of `op` are moved away, since it is also the return value.
    const QString id = op.opId;
    // The bool is dropped on purpose: sent and still queued both give the caller a usable id. A
    // refusal throws, so no id is returned then.
    co_await queueOp(client, db, sync, op.kind, p.businessId, id, std::move(op.payload),
                     std::move(op.optimistic));
    co_return id;
}

// The result has one entry per product, in input order. If the first is sent, the second refused
// and the third still waiting, it is {id1, nullopt, id3}.
QCoro::Task<QList<std::optional<QString>>>
createProducts(BackendClient* client, std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync,
               QString businessId, QList<ProductRepository::NewProduct> products) {
    QList<std::optional<QString>> ids;
    // Must come before queueAndRun, which needs at least one operation. It also means an empty
    // list succeeds even when signed out.
    if (products.isEmpty())
        co_return ids;
    const QString userId = signedInUser(*client);
    co_await requireMembership(db, userId, businessId);
    QList<QueuedOp> ops;
    for (ProductRepository::NewProduct& p : products) {
        // Replaces whatever business the product carried, so the single membership check above
        // covers all of them.
        p.businessId = businessId;
        ops.append(newProductOp(p));
    }
    // `ops` is passed as a copy because its ids are needed again below.
    const QList<std::optional<OutboxOp>> rows = co_await queueAndRun(client, db, sync, businessId, ops);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        try {
            // Called for its exception only. Catching it per product lets one refusal become
            // nullopt without hiding the ids of the others.
            sentOrQueued(rows[i]);
            ids.append(ops[i].opId);
        } catch (...) {
            qCInfo(lcProducts).noquote()
                << "a new product was refused:" << errorLogText(std::current_exception());
            ids.append(std::nullopt);
        }
    }
    co_return ids;
}

// Shared path for direct procedure calls under kCallLimit. Nothing is queued, so a timeout or
// server error goes straight to the caller, who cannot tell from a timeout whether the server
// applied the change.
QCoro::Task<Json> call(BackendClient* client, QString procedure, Json params) {
    co_return co_await client->rpc(procedure, std::move(params)).timeout(ProductRepository::kCallLimit);
}

// Builds the map from product id to cost in CUP. If the answer names a product twice, the later
// element wins.
QCoro::Task<std::map<QString, Decimal>> readCosts(BackendClient* client, QString businessId) {
    const Json answer =
        co_await call(client, QStringLiteral("admin_product_costs"), Json{{"p_business", text(businessId)}});
    std::map<QString, Decimal> costs;
    for (const Json& element : listOfObjects(answer, "admin_product_costs"))
        costs[requiredText(element, "product_id", kAnswer)] = decimalOf(element, "cost_cup");
    co_return costs;
}

// As in readCosts, a later element for the same product replaces the earlier one.
QCoro::Task<std::map<QString, ProductFx>> readFx(BackendClient* client, QString businessId) {
    const Json answer =
        co_await call(client, QStringLiteral("product_fx_list"), Json{{"p_business", text(businessId)}});
    std::map<QString, ProductFx> fx;
    for (const Json& element : listOfObjects(answer, "product_fx_list"))
        fx.insert_or_assign(requiredText(element, "product_id", kAnswer), ProductFx::fromJson(element));
    co_return fx;
}

// Keeps the order in which the server answered; nothing is sorted here. One entry that fails to
// parse fails the whole history.
QCoro::Task<QList<CostEntry>> readCostHistory(BackendClient* client, QString businessId, QString productId) {
    const Json answer = co_await call(client, QStringLiteral("product_cost_history"),
                                      Json{{"p_business", text(businessId)}, {"p_product", text(productId)}});
    QList<CostEntry> entries;
    for (const Json& element : listOfObjects(answer, "product_cost_history"))
        entries.append(CostEntry::fromJson(element));
    co_return entries;
}

// Queries the table itself instead of a procedure. The selected columns must include every field
// Movement::fromJson requires, so a field added there has to be added to this list too.
QCoro::Task<QList<Movement>> readMovements(BackendClient* client, QString businessId, QString productId) {
    ApiQuery query = client->from(QStringLiteral("inventory_movements"))
                         .select(QStringLiteral(
                             "movement_type, quantity_delta, stock_after, notes, created_at, created_by"));
    query.eq(QStringLiteral("business_id"), text(businessId))
        .eq(QStringLiteral("product_id"), text(productId))
        .order(QStringLiteral("created_at"), false)
        .limit(kMovementsLimit);
    const std::vector<Json> rows = co_await query.timeout(ProductRepository::kCallLimit);
    QList<Movement> movements;
    for (const Json& row : rows)
        movements.append(Movement::fromJson(row));
    co_return movements;
}

// Keeps only the keys in productUpdateKeys() and drops the rest silently: {"name": ..., "stock":
// 5} sends just the name. If `fields` is not an object, "p_fields" goes out empty.
QCoro::Task<Json> updateProduct(BackendClient* client, QString businessId, QString productId, Json fields,
                                bool confirmBelowCost) {
    Json allowed = Json::object();
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            if (productUpdateKeys().contains(qstr(key)))
                allowed[key] = value;
    Json params{{"p_business", text(businessId)}, {"p_product", text(productId)}, {"p_fields", allowed}};
    // Sent only when true, so an ordinary update does not mention the confirmation at all.
    if (confirmBelowCost)
        params["p_confirm_below_cost"] = true;
    return call(client, QStringLiteral("update_product"), std::move(params));
}

QCoro::Task<QString> storePhoto(BackendClient* client, QString businessId, QString productId,
                                QByteArray jpeg) {
    const QString path = productPhotoPath(businessId, productId);
    StorageBucket bucket = client->storage().from();
    // The upload comes first, so a failed one leaves the product's address as it was. The other
    // way round, the product could point to a picture that was never stored.
    co_await bucket.uploadBinary(path, std::move(jpeg)).timeout(ProductRepository::kPhotoUploadLimit);
    // The path depends only on business and product, so a new photo reuses the old address. The
    // time in milliseconds makes it differ, for example "?v=1700000000000", and caches keyed by
    // address load the new picture.
    const QString address = bucket.getPublicUrl(path) + QStringLiteral("?v=") +
                            QString::number(appClock().now().toMSecsSinceEpoch());
    co_await updateProduct(client, businessId, productId, Json{{"image_url", sstr(address)}}, false);
    co_return address;
}

// Runs in the opposite order to storePhoto: the address is cleared before the file is removed. If
// the removal fails, the error reaches the caller, but the product no longer refers to the file.
QCoro::Task<> dropPhoto(BackendClient* client, QString businessId, QString productId) {
    const QString path = productPhotoPath(businessId, productId);
    co_await updateProduct(client, businessId, productId, Json{{"image_url", nullptr}}, false);
    co_await client->storage().from().remove({path}).timeout(ProductRepository::kCallLimit);
}

// Uses kBarcodeLimit instead of the general call limit. Unlike offerBarcode, it lets errors and
// timeouts through to the caller.
QCoro::Task<std::optional<BarcodeHit>> findBarcode(BackendClient* client, QString businessId, QString code) {
    const Json answer = co_await client
                            ->rpc(QStringLiteral("lookup_barcode"),
                                  Json{{"p_business", text(businessId)}, {"p_code", text(code)}})
                            .timeout(ProductRepository::kBarcodeLimit);
    co_return BarcodeHit::fromRpc(answer);
}

// Completes normally whether or not the server took the barcode, so callers learn nothing about
// the outcome; only the log shows a failure.
QCoro::Task<> offerBarcode(BackendClient* client, QString businessId, QString barcode, QString name) {
    try {
        co_await client
            ->rpc(QStringLiteral("contribute_product"), Json{{"p_business", text(businessId)},
                                                             {"p_barcode", text(barcode)},
                                                             {"p_name", text(name)},
                                                             {"p_brand", nullptr},
                                                             {"p_quantity_text", nullptr}})
            .timeout(ProductRepository::kBarcodeLimit);
    } catch (...) {
        // Sharing is a courtesy to other shops: the product is saved whatever happens here.
        qCInfo(lcProducts, "barcode not shared: %s", qUtf8Printable(errorLogText(std::current_exception())));
    }
}

// Works because a creation is queued under the product's own id. No operation, one of another
// kind, and one already sent or refused all give false.
QCoro::Task<bool> creationPending(std::shared_ptr<AppDatabase> db, QString productId) {
    const std::optional<OutboxOp> op = co_await db->findOp(productId);
    co_return op && op->kind == QLatin1String("create_product") &&
        (op->status == OutboxStatus::Pending || op->status == OutboxStatus::Syncing);
}

// Asks the server and not the local tier copy. This procedure and set_price_tiers name the product
// "p_product_id", while update_product and product_cost_history use "p_product".
QCoro::Task<QList<PriceTier>> readPriceTiers(BackendClient* client, QString businessId, QString productId) {
    const Json answer =
        co_await call(client, QStringLiteral("get_price_tiers"),
                      Json{{"p_business", text(businessId)}, {"p_product_id", text(productId)}});
    QList<PriceTier> tiers;
    for (const Json& element : listOfObjects(answer, "get_price_tiers"))
        tiers.append(PriceTier{decimalOf(element, "min_quantity"), decimalOf(element, "unit_price_cup")});
    co_return tiers;
}

} // namespace

Json GoodsLine::toJson() const {
    Json line{{"product_id", text(productId)},
              {"quantity", decimalText(quantity)},
              {"unit_cost_cup", optionalDecimal(unitCostCup)},
              {"price_cup", optionalDecimal(priceCup)}};
    // The original currency and amount only accompany a unit cost in CUP. With costAmount 2 and
    // costCurrency "USD" but no unitCostCup, neither key is sent.
    if (unitCostCup) {
        if (costCurrency)
            line["cost_currency"] = text(*costCurrency);
        if (costAmount)
            line["cost_amount"] = decimalText(*costAmount);
    }
    return line;
}

CostEntry CostEntry::fromJson(const Json& json) {
    CostEntry entry;
    entry.at = localTime(requiredText(json, "at", kAnswer));
    entry.quantity = decimalOf(json, "quantity");
    entry.unitCostCup = decimalOf(json, "unit_cost_cup");
    // Without an original amount or currency the entry reads as a CUP cost: unit_cost_cup 250
    // alone gives costAmount 250 and costCurrency "CUP".
    entry.costAmount = optionalDecimalOf(json, "cost_amount").value_or(entry.unitCostCup);
    entry.costCurrency = optionalTextOf(json, "cost_currency").value_or(QStringLiteral("CUP"));
    entry.source = requiredText(json, "source", kAnswer);
    entry.supplier = optionalTextOf(json, "supplier");
    // Stays nullopt when the server gives no change, so "nothing to compare with" remains distinct
    // from a change of zero.
    entry.pctChangeVsPrevious = optionalDecimalOf(json, "pct_change_vs_previous");
    return entry;
}

// Type, time and the two quantities are read as required fields, while notes and author may be
// missing. A failure here fails the whole list in readMovements.
Movement Movement::fromJson(const Json& json) {
    Movement movement;
    movement.movementType = requiredText(json, "movement_type", kAnswer);
    movement.quantityDelta = decimalOf(json, "quantity_delta");
    movement.stockAfter = decimalOf(json, "stock_after");
    movement.notes = optionalTextOf(json, "notes");
    movement.createdBy = optionalTextOf(json, "created_by");
    movement.createdAt = localTime(requiredText(json, "created_at", kAnswer));
    return movement;
}

// Turns the server's type into the Spanish text for display. An unknown type is returned
// unchanged, so a new kind of movement still shows something.
QString Movement::label() const {
    static const std::map<QString, QString> labels{
        {QStringLiteral("initial"), QStringLiteral("Stock inicial")},
        {QStringLiteral("entry"), QStringLiteral("Entrada")},
        {QStringLiteral("sale"), QStringLiteral("Venta")},
        {QStringLiteral("sale_cancel"), QStringLiteral("Anulación")},
        {QStringLiteral("return"), QStringLiteral("Devolución")},
        {QStringLiteral("adjustment"), QStringLiteral("Ajuste")},
        {QStringLiteral("loss"), QStringLiteral("Merma")},
    };
    auto it = labels.find(movementType);
    return it == labels.end() ? movementType : it->second;
}

// Both currencies are required, but either amount may be absent. The values are given by position,
// so their order must follow the order ProductFx expects.
ProductFx ProductFx::fromJson(const Json& json) {
    return ProductFx{requiredText(json, "price_currency", kAnswer),
                     requiredText(json, "cost_currency", kAnswer), optionalDecimalOf(json, "price_amount"),
                     optionalDecimalOf(json, "cost_amount")};
}

// Converts typed packs into units: "3" with a pack size of 12 gives 36, and "0" gives 0. Text that
// is no number, or a negative one, gives nullopt; packSize itself is not checked.
std::optional<Decimal> packsToQty(const QString& text, const Decimal& packSize) {
    const std::optional<Decimal> packs = Money::tryParse(text);
    if (!packs || packs->isNegative())
        return std::nullopt;
    return *packs * packSize;
}

// The complete list of fields updateProduct lets through. A new editable field must be added here,
// or it is dropped without an error. Stock is absent: it changes through receipts, entries and
// adjustments.
const QStringList& productUpdateKeys() {
    static const QStringList keys{
        QStringLiteral("name"),
        QStringLiteral("sku"),
        QStringLiteral("unit"),
        QStringLiteral("allows_fraction"),
        QStringLiteral("price_cup"),
        QStringLiteral("cost_cup"),
        QStringLiteral("min_stock"),
        QStringLiteral("pack_size"),
        QStringLiteral("is_active"),
        QStringLiteral("category_id"),
        QStringLiteral("show_in_catalog"),
        // The photo is changed through the same update.
        QStringLiteral("image_url"),
    };
    return keys;
}

// The client is kept as a plain pointer, so it must outlive this object and any call still
// running. Database and sync service are shared, and each coroutine that needs them holds its own
// reference.
ProductRepository::ProductRepository(BackendClient& client, std::shared_ptr<AppDatabase> db,
                                     std::shared_ptr<SyncService> sync)
    : m_client(&client), m_db(std::move(db)), m_sync(std::move(sync)) {}

QCoro::Task<QString> ProductRepository::create(NewProduct product) {
    return createProduct(m_client, m_db, m_sync, std::move(product));
}

QCoro::Task<QList<std::optional<QString>>> ProductRepository::createAll(QString businessId,
                                                                        QList<NewProduct> products) {
    return createProducts(m_client, m_db, m_sync, std::move(businessId), std::move(products));
}

QCoro::Task<bool> ProductRepository::isCreationPending(QString productId) {
    return creationPending(m_db, std::move(productId));
}

QCoro::Task<std::optional<BarcodeHit>> ProductRepository::lookupBarcode(QString businessId, QString code) {
    return findBarcode(m_client, std::move(businessId), std::move(code));
}

QCoro::Task<> ProductRepository::contributeProduct(QString businessId, QString barcode, QString name) {
    return offerBarcode(m_client, std::move(businessId), std::move(barcode), std::move(name));
}

// The caller supplies receiptId, which becomes both the outbox id and "p_id". Writes made through
// `alongside` commit together with the operation, so they exist only if the receipt was queued.
QCoro::Task<bool> ProductRepository::receiveGoods(QString businessId, QList<GoodsLine> lines,
                                                  QString receiptId, std::optional<QString> notes,
                                                  std::optional<QString> supplierId, Alongside alongside) {
    Json items = Json::array();
    for (const GoodsLine& line : lines)
        items.push_back(line.toJson());
    Json payload{{"p_business", text(businessId)},
                 {"p_id", text(receiptId)},
                 {"p_items", items},
                 {"p_supplier", optionalText(supplierId)},
                 {"p_notes", optionalText(notes)}};
    return queueOp(m_client, m_db, m_sync, QStringLiteral("receive_goods"), businessId, receiptId, payload,
                   std::nullopt, std::move(alongside));
}

QCoro::Task<bool> ProductRepository::registerEntry(QString businessId, QString productId, Decimal quantity,
                                                   std::optional<Decimal> unitCostCup, QString notes) {
    // The key is made once and saved inside the payload, so each sending of this operation carries
    // the same one. It is also the outbox id.
    const QString key = newUuid();
    Json payload{{"p_business", text(businessId)},
                 {"p_product", text(productId)},
                 {"p_quantity", decimalText(quantity)},
                 {"p_unit_cost_cup", optionalDecimal(unitCostCup)},
                 {"p_notes", text(notes)},
                 {"p_idempotency_key", text(key)}};
    return queueOp(m_client, m_db, m_sync, QStringLiteral("register_stock_entry"), businessId, key, payload);
}

QCoro::Task<bool> ProductRepository::adjust(QString businessId, QString productId, Decimal delta,
                                            QString type, QString notes) {
    // A fresh key per call means two calls queue two separate adjustments, even with identical
    // arguments.
    const QString key = newUuid();
    Json payload{{"p_business", text(businessId)}, {"p_product", text(productId)},
                 {"p_delta", decimalText(delta)},  {"p_type", text(type)},
                 {"p_notes", text(notes)},         {"p_idempotency_key", text(key)}};
    return queueOp(m_client, m_db, m_sync, QStringLiteral("adjust_inventory"), businessId, key, payload);
}

QCoro::Task<Json> ProductRepository::update(QString businessId, QString productId, Json fields,
                                            bool confirmBelowCost) {
    return updateProduct(m_client, std::move(businessId), std::move(productId), std::move(fields),
                         confirmBelowCost);
}

// Goes directly to the server. An amount that is not given is sent as null, not left out.
QCoro::Task<Json> ProductRepository::setFx(QString businessId, QString productId, QString priceCurrency,
                                           std::optional<Decimal> priceAmount, QString costCurrency,
                                           std::optional<Decimal> costAmount) {
    return call(m_client, QStringLiteral("set_product_fx"),
                Json{{"p_business", text(businessId)},
                     {"p_product", text(productId)},
                     {"p_price_currency", text(priceCurrency)},
                     {"p_price_amount", optionalDecimal(priceAmount)},
                     {"p_cost_currency", text(costCurrency)},
                     {"p_cost_amount", optionalDecimal(costAmount)}});
}

QCoro::Task<std::map<QString, Decimal>> ProductRepository::costs(QString businessId) {
    return readCosts(m_client, std::move(businessId));
}

QCoro::Task<std::map<QString, ProductFx>> ProductRepository::fxList(QString businessId) {
    return readFx(m_client, std::move(businessId));
}

QCoro::Task<QList<CostEntry>> ProductRepository::costHistory(QString businessId, QString productId) {
    return readCostHistory(m_client, std::move(businessId), std::move(productId));
}

// Applies to the business as a whole, so no product is named. The method text is passed on without
// a check here.
QCoro::Task<Json> ProductRepository::setCostMethod(QString businessId, QString method) {
    return call(m_client, QStringLiteral("set_cost_method"),
                Json{{"p_business", text(businessId)}, {"p_method", text(method)}});
}

QCoro::Task<QList<Movement>> ProductRepository::movements(QString businessId, QString productId) {
    return readMovements(m_client, std::move(businessId), std::move(productId));
}

QCoro::Task<QString> ProductRepository::uploadPhoto(QString businessId, QString productId, QByteArray jpeg) {
    return storePhoto(m_client, std::move(businessId), std::move(productId), std::move(jpeg));
}

QCoro::Task<> ProductRepository::removePhoto(QString businessId, QString productId) {
    return dropPhoto(m_client, std::move(businessId), std::move(productId));
}

QCoro::Task<QList<PriceTier>> ProductRepository::loadPriceTiers(QString businessId, QString productId) {
    return readPriceTiers(m_client, std::move(businessId), std::move(productId));
}

// Sends the given tiers together in one call, in the caller's order; an empty list goes out as an
// empty array.
QCoro::Task<Json> ProductRepository::setPriceTiers(QString businessId, QString productId,
                                                   QList<PriceTier> tiers, bool confirmBelowCost) {
    Json list = Json::array();
    for (const PriceTier& tier : tiers)
        list.push_back(tier.toJson());
    Json params{{"p_business", text(businessId)}, {"p_product_id", text(productId)}, {"p_tiers", list}};
    // As in updateProduct, the confirmation is mentioned only when it was given.
    if (confirmBelowCost)
        params["p_confirm_below_cost"] = true;
    return call(m_client, QStringLiteral("set_price_tiers"), std::move(params));
}

} // namespace verallo
