/*
 * Brings the local product mirror in line with the server, either whole or by the rows changed
 * since the last refresh. Stored times decide which; the pages are then read in id order, the rows
 * are checked and converted, and a single batch writes the result. A row that cannot be read
 * raises before that batch, so the mirror and the stored times stay as they were and the next run
 * asks again. A whole run also removes local rows the server no longer lists, except those whose
 * creation is still unsent.
 */
#include "features/products/data/product_refresh.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/sync/outbox_kinds.h"
#include "features/products/data/product_keys.h"
#include "features/products/data/product_mirror.h"

#include <QSet>

#include <algorithm>

namespace verallo {

// Keep this in step with readProduct: without a required column such as min_stock every row
// raises, and without an optional one such as sku a null is written over the mirrored value.
const QString kProductColumns =
    QStringLiteral("id,business_id,category_id,name,sku,description,unit,allows_fraction,price_cup,"
                   "stock_quantity,min_stock,is_active,updated_at,image_url,show_in_catalog,pack_size,"
                   "price_tiers");

namespace {

// One day. Asking only for changed rows never reveals a deleted one, so this bounds how long a
// removed product can linger between refreshes that run.
constexpr qint64 kFullRefreshSeconds = 86400;
// SQLite binds at most a few thousand values per statement in older builds; deletions go in chunks.
constexpr int kDeleteChunk = 500;

// The refresh's own keys hold local times without an offset.
std::optional<QDateTime> parseKeyTime(const std::optional<QString>& text) {
    // A missing or unreadable time gives nullopt, which makes the refresh a whole one instead of
    // failing it.
    if (!text)
        return std::nullopt;
    // Text ending in "Z", as utcIso writes it, is read as UTC; text without an offset is read as
    // local time.
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString localIso(const QDateTime& instant) {
    return instant.toLocalTime().toString(Qt::ISODateWithMs);
}

QString utcIso(const QDateTime& instant) {
    return instant.toUTC().toString(Qt::ISODateWithMs);
}

const QString kProduct = QStringLiteral("Product");

// Strict on purpose: an absent field, a null or the text "true" raises, since either default would
// be a guess about the product.
bool requiredFlag(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || !it->is_boolean())
        throw FormatException(QStringLiteral("Product without a boolean \"%1\"").arg(QLatin1String(key)),
                              qstr(row.dump()));
    return it->get<bool>();
}

// A null amount is no amount: stored as 0 it would sell the product for nothing or hide it as out of stock.
Decimal requiredAmount(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null())
        throw FormatException(QStringLiteral("Product without \"%1\"").arg(QLatin1String(key)),
                              qstr(row.dump()));
    return decimalFromJson(*it);
}

// An absent or null field becomes a written null, not an absent column, so a text cleared on the
// server is cleared in the mirror too.
Value<QString> optionalText(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return Value<QString>::null();
    return jsonText(*it);
}

// The tiers travel apart from the changes because they are stored under a key of their own, not in
// the product's row.
struct ReadProduct {
    LocalProductChanges changes;
    QString id;
    QDateTime updatedAt;
    Json tiers;
};

// One bad row fails the whole refresh. Skipping it would leave its id out of the answered ones,
// and a whole run would then delete that product locally.
ReadProduct readProduct(const Json& row) {
    if (!row.is_object())
        throw FormatException(QStringLiteral("Product row is not an object"), qstr(row.dump()));
    ReadProduct read;
    read.id = requiredText(row, "id", kProduct);
    const QString businessId = requiredText(row, "business_id", kProduct);
    const QString name = requiredText(row, "name", kProduct);
    const QString unit = requiredText(row, "unit", kProduct);
    const bool allowsFraction = requiredFlag(row, "allows_fraction");
    const bool isActive = requiredFlag(row, "is_active");
    const auto updated = parseServerTime(row.value("updated_at", Json()));
    if (!updated)
        throw FormatException(QStringLiteral("Product without a readable \"updated_at\""), qstr(row.dump()));
    read.updatedAt = *updated;

    // Anything but a real boolean counts as shown in the catalog; a null pack size stays null.
    const Json show = row.value("show_in_catalog", Json());
    const Json pack = row.value("pack_size", Json());
    read.changes = LocalProductChanges::insert(
        read.id, businessId, name, unit, allowsFraction, requiredAmount(row, "price_cup"),
        requiredAmount(row, "stock_quantity"), requiredAmount(row, "min_stock"), isActive, read.updatedAt,
        optionalText(row, "sku"), optionalText(row, "category_id"), optionalText(row, "image_url"),
        Value<bool>(show.is_boolean() ? show.get<bool>() : true),
        pack.is_null() ? Value<Decimal>::null() : Value<Decimal>(decimalFromJson(pack)));

    // Each tier is kept as a pair whose order carries the meaning: minimum quantity first, unit
    // price second. Entries that are not objects are dropped without failing the row.
    read.tiers = Json::array();
    const Json tiers = row.value("price_tiers", Json());
    if (tiers.is_array())
        for (const Json& tier : tiers) {
            if (!tier.is_object())
                continue;
            read.tiers.push_back(Json::array({sstr(jsonText(tier.value("min_quantity", Json()))),
                                              sstr(jsonText(tier.value("unit_price_cup", Json())))}));
        }
    return read;
}

// The result is an object whatever was stored, because the erase and the lookup by product id
// raise on other Json types.
Json storedTiers(const std::optional<QString>& text) {
    if (!text)
        return Json::object();
    Json parsed = Json::parse(text->toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

// Ids of products that the server has not confirmed yet: their "create_product" is still unsent.
QSet<QString> unconfirmedProductIds(const QList<OutboxOp>& ops) {
    QSet<QString> ids;
    for (const OutboxOp& op : ops) {
        if (op.kind != QLatin1String("create_product"))
            continue;
        const Json payload = Json::parse(op.payload.toStdString(), nullptr, false);
        if (payload.is_object() && payload.value("p_id", Json()).is_string())
            ids.insert(qstr(payload["p_id"].get<std::string>()));
    }
    return ids;
}

} // namespace

QCoro::Task<> refreshProducts(AppDatabase& db, BackendClient& client, QString businessId) {
    const QDateTime started = appClock().now();
    const auto since = parseKeyTime(co_await db.getValue(kv::productsSince(businessId).name()));
    const auto fullAt = parseKeyTime(co_await db.getValue(kv::productsFullAt(businessId).name()));
    // A start earlier than the last whole run means the clock was set back, so the age cannot be
    // trusted. Exactly 86400 seconds after that run is still a partial refresh; 86401 is a whole
    // one.
    const bool full = !since || !fullAt || started < *fullAt || fullAt->secsTo(started) > kFullRefreshSeconds;

    // Read last before the server is asked: these answers are in its stock, and stop counting as pending
    // when the refresh lands; any answer stored from here on still counts until a later refresh.
    const QStringList answeredOps = co_await ProductMirror(db).answeredSince(started);

    std::vector<Json> rows;
    std::optional<QString> lastId;
    // Each page starts after the last id seen, not at an offset, so rows added or removed
    // meanwhile do not shift the others past a page border.
    for (;;) {
        ApiQuery page = client.from(QStringLiteral("products")).select(kProductColumns);
        page.eq(QStringLiteral("business_id"), sstr(businessId));
        // Asks one second back, as the comparison is strict: with 12:00:05 stored, rows after
        // 12:00:04 come again, including others stamped 12:00:05. Repeats are harmless, since rows
        // are written over by id.
        if (!full)
            page.gt(QStringLiteral("updated_at"), sstr(utcIso(since->addSecs(-1))));
        if (lastId)
            page.gt(QStringLiteral("id"), sstr(*lastId));
        page.order(QStringLiteral("id")).limit(kProductPageSize);
        const std::vector<Json> got = co_await page.timeout(kSyncCallLimit);
        rows.insert(rows.end(), got.begin(), got.end());
        // A short page ends the reading, so the server must be willing to send kProductPageSize
        // rows at once. When the total is an exact multiple, one more, empty page ends it.
        if (static_cast<int>(got.size()) < kProductPageSize)
            break;
        QString next = requiredText(got.back(), "id", kProduct);
        // A server that answers the same page again would be asked for it for ever (and a full refresh
        // built on a page loop is no list of what the server has): the refresh fails instead.
        if (lastId && next <= *lastId)
            throw FormatException(QStringLiteral("Product page did not advance past %1").arg(*lastId));
        lastId = std::move(next);
    }

    QList<LocalProductChanges> products;
    Json tiers = full ? Json::object() : storedTiers(co_await db.getValue(kv::tiers.name()));
    // Starts from the stored time so that it never moves back when the overlap brings only older
    // rows.
    std::optional<QDateTime> newest = since;
    QSet<QString> answered;
    for (const Json& row : rows) {
        ReadProduct read = readProduct(row);
        products.append(read.changes);
        answered.insert(read.id);
        // Erased first, so a product that has lost its tiers on the server keeps no old entry.
        tiers.erase(sstr(read.id));
        if (!read.tiers.empty())
            tiers[sstr(read.id)] = read.tiers;
        if (!newest || read.updatedAt > *newest)
            newest = read.updatedAt;
    }

    QList<SqlValue> stale;
    // Only a whole answer proves that a missing product is gone; in a partial one it merely did
    // not change.
    if (full) {
        Query local;
        local.where = Col(QStringLiteral("business_id")).eq(sqlText(businessId));
        const QList<LocalProduct> mirrored = co_await db.select(db.localProducts, local);
        Query unsent;
        // All three statuses count as unsent, so a locally created product is not removed just
        // because the server does not know it yet.
        unsent.where = Col(QStringLiteral("kind")).eq(sqlText(QStringLiteral("create_product"))) &&
                       Col(QStringLiteral("status"))
                           .isIn({sqlText(outboxStatusName(OutboxStatus::Pending)),
                                  sqlText(outboxStatusName(OutboxStatus::Syncing)),
                                  sqlText(outboxStatusName(OutboxStatus::Conflict))});
        const QSet<QString> keep = unconfirmedProductIds(co_await db.select(db.outboxOps, unsent));
        for (const LocalProduct& product : mirrored)
            if (!answered.contains(product.id) && !keep.contains(product.id))
                stale.append(sqlText(product.id));
    }

    // The rows, the removals and the keys commit together, so a watcher never sees half a refresh. The commit
    // does not wait for the disk: what a power cut takes back, the next refresh brings again.
    const QString tiersText = qstr(tiers.dump());
    // A partial run without rows leaves the tiers untouched; a whole one writes even an empty
    // object, to clear old entries.
    const bool writeTiers = full || !rows.empty();
    // With no stored time and no rows there is no newest change, so the start of this run takes
    // its place.
    const QString sinceText = utcIso(newest.value_or(started));
    const QString startedText = localIso(started);
    co_await db.batch(
        [&](Batch& batch) {
            for (const LocalProductChanges& product : products)
                batch.insertOnConflictUpdate(db.localProducts, product);
            // With 1200 stale ids this deletes 500, 500 and 200, as mid stops at the end of the
            // list.
            for (qsizetype i = 0; i < stale.size(); i += kDeleteChunk)
                batch.deleteWhere(db.localProducts,
                                  Col(QStringLiteral("id")).isIn(stale.mid(i, kDeleteChunk)));
            if (writeTiers)
                batch.insertOnConflictUpdate(db.keyValues, kv::tiers.entry(tiersText));
            batch.insertOnConflictUpdate(db.keyValues, kv::productsSince(businessId).entry(sinceText));
            // Moved by whole runs only; otherwise frequent partial ones would keep putting off the
            // next whole run.
            if (full)
                batch.insertOnConflictUpdate(db.keyValues, kv::productsFullAt(businessId).entry(startedText));
            // These two belong together: the time and the operations already answered by then
            // decide which ones still count as pending stock.
            batch.insertOnConflictUpdate(db.keyValues, kv::productsRefreshedAt.entry(startedText));
            batch.insertOnConflictUpdate(db.keyValues, kv::productsRefreshedOps.entry(answeredOps));
        },
        Durability::Light);
}

} // namespace verallo
