#pragma once

#include "core/database/records.h"
#include "core/database/stream.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace verallo {

class AppDatabase;

// A mirror row as the watch hands it out: shared, never copied. A row that did not change keeps its pointer
// from one list to the next, so what is built from it can be kept too.
using SharedProductRow = std::shared_ptr<const LocalProduct>;

// Stock that unsent operations will still take (positive) or add (negative), by product id.
struct PendingQuantities {
    std::map<QString, Decimal> quantities;
    // Operations whose payload could not be read; they count for nothing (a sync screen can list them).
    QStringList skippedOpIds;

    bool operator==(const PendingQuantities& other) const = default;
};

// The local copy of the business's products and the outbox rows that still move their stock. Every call runs
// on the UI thread like the database's own.
class ProductMirror {
public:
    explicit ProductMirror(AppDatabase& db) : m_db(db) {}

    // One transaction: each change set inserted, or written over the existing row (absent columns keep their
    // values).
    QCoro::Task<> upsert(const QList<LocalProductChanges>& products);
    // Removes a product the server never confirmed; the number of rows removed.
    QCoro::Task<int> remove(const QString& productId);
    // Every product of the business, active or not, by name (byte order). Each list shares the rows that
    // did not change with the one before.
    Stream<QList<SharedProductRow>> watch(const QString& businessId);
    // The mirrored price of each of `productIds` that the mirror has, by id: what a cart is re-priced
    // against, without reading the whole list.
    QCoro::Task<std::map<QString, Decimal>> prices(QStringList productIds);
    // The operations of the business and user that may still change stock: the unsent ones, and the sent
    // ones whose answers were stored after the last product refresh asked the server (so its stock lacks
    // them). So an operation is counted here or in the mirror's stock, never in neither; it is in both only
    // when the server had applied it but its answer was still on the way as the refresh asked.
    Stream<QList<OutboxOp>> watchStockOps(const QString& businessId, const QString& userId);

    // For a product refresh that started at `startedAt` and asks the server right after: the operations (of
    // every business) already answered in that second or later, which the server's answer therefore has.
    // The refresh records them under "products_refreshed_ops" beside its start time.
    QCoro::Task<QStringList> answeredSince(QDateTime startedAt);

    static PendingQuantities pendingQuantities(const QList<OutboxOp>& ops);

private:
    AppDatabase& m_db;
};

} // namespace verallo
