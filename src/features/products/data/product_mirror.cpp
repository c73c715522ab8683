#include "features/products/data/product_mirror.h"

#include "core/database/app_database.h"
#include "core/json/json.h"
#include "core/money/money.h"
#include "features/products/data/product_keys.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace verallo {

namespace {

Col col(const char* name) {
    return Col(QString::fromLatin1(name));
}

// A quantity as the text form of its JSON value (number or string); nothing when it is no decimal.
std::optional<Decimal> quantityOf(const Json& value) {
    if (!value.is_string() && !value.is_number())
        return std::nullopt;
    try {
        return Money::parse(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Contribution {
    QString productId;
    Decimal quantity;
};

// The stock changes an operation still owes the server; nullopt when its payload cannot be read.
std::optional<std::vector<Contribution>> contributionsOf(const OutboxOp& op) {
    const Json payload = Json::parse(sstr(op.payload), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return std::nullopt;
    std::vector<Contribution> out;
    auto single = [&](const char* productField, const char* quantityField) -> bool {
        auto product = payload.find(productField);
        auto quantity = payload.find(quantityField);
        if (product == payload.end() || !product->is_string() || quantity == payload.end())
            return false;
        auto q = quantityOf(*quantity);
        if (!q)
            return false;
        out.push_back({qstr(product->get<std::string>()), -*q});
        return true;
    };
    auto items = [&](int sign) -> bool {
        auto list = payload.find("p_items");
        if (list == payload.end() || !list->is_array())
            return false;
        for (const auto& item : *list) {
            if (!item.is_object())
                return false;
            auto product = item.find("product_id");
            auto quantity = item.find("quantity");
            if (product == item.end() || !product->is_string() || quantity == item.end())
                return false;
            auto q = quantityOf(*quantity);
            if (!q)
                return false;
            out.push_back({qstr(product->get<std::string>()), sign > 0 ? *q : -*q});
        }
        return true;
    };
    bool ok = true;
    if (op.kind == QLatin1String("create_sale"))
        ok = items(+1);
    else if (op.kind == QLatin1String("receive_goods"))
        ok = items(-1);
    else if (op.kind == QLatin1String("register_stock_entry"))
        ok = single("p_product", "p_quantity");
    else if (op.kind == QLatin1String("adjust_inventory"))
        ok = single("p_product", "p_delta");
    if (!ok)
        return std::nullopt;
    return out;
}

// A watch of the mirror that reads the business's products whole once, then only the rows written since it
// last looked: in a shop of thousands a full read costs far more than the change it follows (half a second
// for 20,000 rows against a few for the two products of a sale). Temporary triggers of the worker's
// connection note, in order, the id of every product row inserted, updated or removed; nothing of it is in
// the file. State and triggers live on the worker thread only.
struct MirrorWatch {
    QString businessId;
    bool loaded = false;
    // The last change seen.
    qint64 seen = 0;
    // By name, then id, in byte order: what the full read gives. The list given out last: never edited,
    // only replaced, so neither it nor a row of it is ever copied.
    QList<SharedProductRow> rows;
    // The same rows by id: where a changed one stood is found from its old name, not by looking at all.
    QHash<QString, SharedProductRow> byId;

    void setRows(QList<SharedProductRow> whole) {
        rows = std::move(whole);
        byId.clear();
        byId.reserve(rows.size());
        for (const SharedProductRow& row : std::as_const(rows))
            byId.insert(row->id, row);
    }
};

// Changes kept for watches that are behind; one further behind reads the mirror whole again.
constexpr qint64 kKeptChanges = 50000;
// Ids read per statement (older SQLite builds bind at most a few hundred values).
constexpr qsizetype kIdSlice = 500;

void noteProductChanges(Executor& ex) {
    // AUTOINCREMENT: a number is never given twice, also once the oldest changes are dropped.
    static const char* const statements[] = {
        "CREATE TEMP TABLE IF NOT EXISTS product_changes (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "id TEXT NOT NULL)",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_insert AFTER INSERT ON main.local_products "
        "BEGIN INSERT INTO product_changes (id) VALUES (new.id); END",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_update AFTER UPDATE ON main.local_products "
        "BEGIN INSERT INTO product_changes (id) VALUES (old.id); "
        "INSERT INTO product_changes (id) SELECT new.id WHERE new.id IS NOT old.id; END",
        "CREATE TEMP TRIGGER IF NOT EXISTS product_changes_delete AFTER DELETE ON main.local_products "
        "BEGIN INSERT INTO product_changes (id) VALUES (old.id); END"};
    for (const char* sql : statements)
        ex.execute(QString::fromLatin1(sql), {}, {});
}

qint64 integerOf(const QList<SqlRow>& rows, const QString& column) {
    if (rows.isEmpty())
        return 0;
    const SqlValue& value = rows.front().value(column);
    const qint64* number = std::get_if<qint64>(&value);
    return number ? *number : 0;
}

// SQLite's BINARY collation of the names, then of the ids: byte order of their UTF-8 forms.
struct ListedKey {
    QByteArray name;
    QByteArray id;

    explicit ListedKey(const LocalProduct& row) : name(row.name.toUtf8()), id(row.id.toUtf8()) {}
    bool before(const LocalProduct& other) const {
        const int byName = name.compare(other.name.toUtf8());
        return byName != 0 ? byName < 0 : id < other.id.toUtf8();
    }
    bool operator<(const ListedKey& other) const {
        const int byName = name.compare(other.name);
        return byName != 0 ? byName < 0 : id < other.id;
    }
};

QList<SharedProductRow> shared(QList<LocalProduct> rows) {
    QList<SharedProductRow> out;
    out.reserve(rows.size());
    for (LocalProduct& row : rows)
        out.append(std::make_shared<const LocalProduct>(std::move(row)));
    return out;
}

QList<SharedProductRow> readWhole(Executor& ex, const QString& businessId) {
    Query query;
    query.where = col("business_id").eq(sqlText(businessId));
    query.orderBy = {{QStringLiteral("name"), false}, {QStringLiteral("id"), false}};
    return shared(ex.select(LocalProducts(), query));
}

QList<SharedProductRow> watchedRows(Executor& ex, MirrorWatch& watch) {
    if (!watch.loaded)
        noteProductChanges(ex);
    // Each end of the changes looked up alone: one statement asking for both reads every change noted.
    const QList<SqlRow> span = ex.customSelect(
        QStringLiteral("SELECT (SELECT seq FROM temp.product_changes ORDER BY seq DESC LIMIT 1) AS latest, "
                       "(SELECT seq FROM temp.product_changes ORDER BY seq LIMIT 1) AS oldest"));
    const qint64 latest = integerOf(span, QStringLiteral("latest"));
    if (latest == watch.seen && watch.loaded)
        return watch.rows;
    const qint64 oldest = integerOf(span, QStringLiteral("oldest"));
    QSet<QString> changed;
    const bool behind = !watch.loaded || oldest > watch.seen + 1;
    if (!behind) {
        for (const SqlRow& row : ex.customSelect(
                 QStringLiteral("SELECT id FROM temp.product_changes WHERE seq > ?"), {SqlValue(watch.seen)}))
            changed.insert(sqlValueText(row.value(QStringLiteral("id"))));
    }
    if (latest > kKeptChanges * 2)
        ex.execute(QStringLiteral("DELETE FROM temp.product_changes WHERE seq <= ?"),
                   {SqlValue(latest - kKeptChanges)}, {});
    watch.seen = latest;
    watch.loaded = true;
    // Many changes (a full refresh): one read of the whole is cheaper than merging them.
    if (behind || changed.size() > watch.rows.size() / 4 + kIdSlice) {
        watch.setRows(readWhole(ex, watch.businessId));
        return watch.rows;
    }

    QList<LocalProduct> fresh;
    const QStringList ids(changed.begin(), changed.end());
    for (qsizetype at = 0; at < ids.size(); at += kIdSlice) {
        QList<SqlValue> slice;
        for (const QString& id : ids.mid(at, kIdSlice))
            slice.append(sqlText(id));
        Query query;
        query.where = col("business_id").eq(sqlText(watch.businessId)) && col("id").isIn(slice);
        fresh.append(ex.select(LocalProducts(), query));
    }
    // The listed rows the changes touched, by position. One written again as it was (a refresh asks for a
    // little more than what changed) stays as it is listed, and nobody downstream builds anything for it.
    QHash<QString, qsizetype> freshAt;
    for (qsizetype at = 0; at < fresh.size(); ++at)
        freshAt.insert(fresh[at].id, at);
    std::vector<char> asItWas(size_t(fresh.size()), 0);
    std::vector<qsizetype> stale;
    for (const QString& id : changed) {
        const SharedProductRow listed = watch.byId.value(id);
        if (!listed)
            continue;
        const qsizetype now = freshAt.value(id, -1);
        if (now >= 0 && fresh[now] == *listed) {
            asItWas[size_t(now)] = 1;
            continue;
        }
        const ListedKey key(*listed);
        const auto at =
            std::partition_point(watch.rows.cbegin(), watch.rows.cend(),
                                 [&key](const SharedProductRow& row) { return ListedKey(*row) < key; });
        stale.push_back(at - watch.rows.cbegin());
        watch.byId.remove(id);
    }
    std::sort(stale.begin(), stale.end());
    if (stale.empty() && std::all_of(asItWas.begin(), asItWas.end(), [](char kept) { return kept != 0; }))
        return watch.rows;

    // The new rows in order, each with the place among the listed ones it goes before; then one pass lays
    // the list out again without the stale rows.
    std::vector<std::pair<ListedKey, SharedProductRow>> placed;
    placed.reserve(size_t(fresh.size()));
    for (qsizetype at = 0; at < fresh.size(); ++at) {
        if (asItWas[size_t(at)])
            continue;
        ListedKey key(fresh[at]);
        auto row = std::make_shared<const LocalProduct>(std::move(fresh[at]));
        watch.byId.insert(row->id, row);
        placed.emplace_back(std::move(key), std::move(row));
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QList<SharedProductRow>& before = watch.rows;
    QList<SharedProductRow> rows;
    rows.reserve(before.size() - qsizetype(stale.size()) + fresh.size());
    auto nextStale = stale.cbegin();
    qsizetype from = 0;
    const auto keep = [&](qsizetype until) {
        for (; from < until; ++from) {
            if (nextStale != stale.cend() && *nextStale == from)
                ++nextStale;
            else
                rows.append(before[from]);
        }
    };
    for (auto& [key, row] : placed) {
        // The listed rows, stale ones too, are in order among themselves: the first not before the new one.
        const ListedKey& newKey = key;
        const auto at = std::partition_point(
            before.cbegin() + from, before.cend(),
            [&newKey](const SharedProductRow& listed) { return !newKey.before(*listed); });
        keep(at - before.cbegin());
        rows.append(std::move(row));
    }
    keep(before.size());
    watch.rows = std::move(rows);
    return watch.rows;
}

} // namespace

QCoro::Task<> ProductMirror::upsert(const QList<LocalProductChanges>& products) {
    return m_db.batch([&products](Batch& b) {
        b.reserve(size_t(products.size()));
        for (const auto& product : products)
            b.insertOnConflictUpdate(LocalProducts(), product);
    });
}

QCoro::Task<int> ProductMirror::remove(const QString& productId) {
    return m_db.deleteWhere(m_db.localProducts, col("id").eq(sqlText(productId)));
}

Stream<QList<SharedProductRow>> ProductMirror::watch(const QString& businessId) {
    auto watch = std::make_shared<MirrorWatch>();
    watch->businessId = businessId;
    return m_db.watchJob<QList<SharedProductRow>>({LocalProducts::info().name},
                                                  [watch](Executor& ex) { return watchedRows(ex, *watch); });
}

QCoro::Task<std::map<QString, Decimal>> ProductMirror::prices(QStringList productIds) {
    // Older SQLite builds bind at most a few hundred values per statement: long carts go in slices.
    constexpr qsizetype kSlice = 500;
    productIds.removeDuplicates();
    std::map<QString, Decimal> prices;
    for (qsizetype at = 0; at < productIds.size(); at += kSlice) {
        QList<SqlValue> ids;
        for (const QString& id : productIds.mid(at, kSlice))
            ids.append(sqlText(id));
        Query query;
        query.where = col("id").isIn(ids);
        const QList<LocalProduct> rows = co_await m_db.select(m_db.localProducts, query);
        for (const LocalProduct& product : rows)
            prices.insert_or_assign(product.id, product.priceCup);
    }
    co_return prices;
}

Stream<QList<OutboxOp>> ProductMirror::watchStockOps(const QString& businessId, const QString& userId) {
    // One worker job per emission reads the refresh's marks and the rows together; the watch re-runs after
    // any commit to either table and never runs twice at once, so lists follow the order of the writes.
    const QString refreshedAtKey = kv::productsRefreshedAt.name();
    const SettingKey<QStringList> refreshedOpsKey = kv::productsRefreshedOps;
    return m_db.watchJob<QList<OutboxOp>>(
        {OutboxOps::info().name, KeyValues::info().name},
        [businessId, userId, refreshedAtKey, refreshedOpsKey](Executor& ex) {
            auto value = [&ex](const QString& key) -> std::optional<QString> {
                const auto row = ex.single(KeyValues(), Query{col("key").eq(sqlText(key)), {}, std::nullopt});
                return row ? std::optional<QString>(row->value) : std::nullopt;
            };
            // Answers are stamped in whole seconds. One stored in an earlier second than the refresh started
            // was stored before it asked the server; one of the same second was only if the refresh
            // recorded it.
            std::optional<qint64> refreshSecond;
            QSet<QString> seen;
            if (const auto marker = value(refreshedAtKey)) {
                const QDateTime refreshedAt = QDateTime::fromString(*marker, Qt::ISODateWithMs);
                if (refreshedAt.isValid()) {
                    refreshSecond = toEpochSeconds(refreshedAt);
                    // Without a readable list (a refresh that did not record one), every operation of its
                    // starting second counts, which is never too few.
                    const QStringList recorded = refreshedOpsKey.decode(value(refreshedOpsKey.name()));
                    seen = QSet<QString>(recorded.begin(), recorded.end());
                }
            }
            SqlExpr counted = col("status").ne(sqlText(outboxStatusName(OutboxStatus::Synced)));
            if (refreshSecond)
                counted = counted || col("updated_at").ge(SqlValue(*refreshSecond));
            Query query;
            query.where =
                col("business_id").eq(sqlText(businessId)) && col("user_id").eq(sqlText(userId)) && counted;
            QList<OutboxOp> ops = ex.select(OutboxOps(), query);
            ops.removeIf([&seen](const OutboxOp& op) {
                return op.status == OutboxStatus::Synced && seen.contains(op.id);
            });
            return ops;
        });
}

QCoro::Task<QStringList> ProductMirror::answeredSince(QDateTime startedAt) {
    // Only the ids: the rows answered in the last second may be a whole pass, payloads and answers included.
    const SqlExpr answered = col("status").eq(sqlText(outboxStatusName(OutboxStatus::Synced))) &&
                             col("updated_at").ge(SqlValue(toEpochSeconds(startedAt)));
    const QList<SqlRow> rows = co_await m_db.customSelect(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(col("id").quoted(), Col(OutboxOps::info().name).quoted(), answered.sql),
        answered.args);
    QStringList ids;
    for (const SqlRow& row : rows)
        ids << sqlValueText(row.value(QStringLiteral("id")));
    co_return ids;
}

PendingQuantities ProductMirror::pendingQuantities(const QList<OutboxOp>& ops) {
    PendingQuantities result;
    for (const auto& op : ops) {
        if (op.status == OutboxStatus::Failed)
            continue;
        // One unreadable operation must not take the product list down with it: it is skipped whole (no half
        // of its items counts) and reported.
        const auto contributions = contributionsOf(op);
        if (!contributions) {
            result.skippedOpIds << op.id;
            continue;
        }
        for (const auto& c : *contributions)
            result.quantities[c.productId] += c.quantity;
    }
    return result;
}

} // namespace verallo
