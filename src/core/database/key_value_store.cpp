/*
 * Reads, writes, watches and deletes rows of the key-value table, and can empty the local tables
 * in one go. Single-key access shares one equality condition, and writing is an upsert, so a
 * second write to a key replaces its value. Every access runs as a job on an executor.
 */
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"

namespace verallo {

namespace {

SqlExpr keyIs(const QString& key) {
    return Col(QStringLiteral("key")).eq(sqlText(key));
}

} // namespace

QCoro::Task<std::optional<QString>> AppDatabase::getValue(const QString& key) {
    return run<std::optional<QString>>([key](Executor& ex) -> std::optional<QString> {
        auto row = ex.single(KeyValues(), Query{keyIs(key), {}, std::nullopt});
        if (!row)
            return std::nullopt;
        return row->value;
    });
}

QCoro::Task<> AppDatabase::setValue(const QString& key, const QString& value, Durability durability) {
    return run<void>([changes = KeyValueChanges::insert(key, value)](
                         Executor& ex) { ex.insert(KeyValues(), changes, InsertMode::UpdateOnConflict); },
                     durability);
}

// The pattern goes to SQL LIKE, where % and _ are wildcards: last_sync_ok would also match
// lastXsyncXok.
QCoro::Task<int> AppDatabase::deleteValuesLike(QString pattern) {
    return run<int>(
        [pattern](Executor& ex) { return ex.remove(KeyValues(), Col(QStringLiteral("key")).like(pattern)); });
}

QCoro::Task<int> AppDatabase::deleteValuesWithPrefix(QString prefix) {
    return run<int>([prefix](Executor& ex) {
        return ex.remove(KeyValues(), Col(QStringLiteral("key")).startsWith(prefix));
    });
}

QCoro::Task<int> AppDatabase::clearCaches() {
    return run<int>([](Executor& ex) {
        return ex.remove(KeyValues(), Col(QStringLiteral("key")).like(kv::cache.pattern()));
    });
}

// One transaction covers the four tables, so a failure part way leaves none of them emptied.
QCoro::Task<> AppDatabase::wipeAll() {
    return transaction<void>([](Executor& ex) {
        ex.remove(LocalProducts(), {});
        ex.remove(OutboxOps(), {});
        ex.remove(CachedRates(), {});
        ex.remove(KeyValues(), {});
    });
}

Stream<std::optional<KeyValue>> AppDatabase::watchValue(const QString& key) {
    return watchSingleOrNull(keyValues, Query{keyIs(key), {}, std::nullopt});
}

} // namespace verallo
