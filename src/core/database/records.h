#pragma once

#include "core/database/sql.h"
#include "core/database/value.h"
#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// Where a queued operation stands; stored by name.
enum class OutboxStatus { Pending, Syncing, Synced, Conflict, Failed };

QString outboxStatusName(OutboxStatus status);
// Throws DataReadException for a text that names no status.
OutboxStatus outboxStatusFromName(const QString& name);

// Decimal amounts and quantities are stored as their exact decimal text and read back as Decimal; they never
// pass through floating point.

struct LocalProduct {
    QString id;
    QString businessId;
    QString name;
    std::optional<QString> sku;
    std::optional<QString> categoryId;
    std::optional<QString> imageUrl;
    bool showInCatalog = true;
    QString unit;
    bool allowsFraction = false;
    Decimal priceCup;
    Decimal stockQuantity;
    Decimal minStock;
    std::optional<Decimal> packSize;
    bool isActive = true;
    QDateTime updatedAt;

    bool operator==(const LocalProduct& other) const = default;
    QString toString() const;
    Json toJson() const;
};

struct OutboxOp {
    QString id;
    QString businessId;
    QString userId;
    QString kind;
    QString payload;
    OutboxStatus status = OutboxStatus::Pending;
    qint64 attempts = 0;
    std::optional<QDateTime> nextAttemptAt;
    std::optional<QString> lastError;
    std::optional<QString> result;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const OutboxOp& other) const = default;
    QString toString() const;
    Json toJson() const;
};

struct CachedRate {
    QString id;
    Decimal cupPerUnit;
    QString source;
    std::optional<QDateTime> sourceTimestamp;
    QDateTime fetchedAt;

    bool operator==(const CachedRate& other) const = default;
    QString toString() const;
    Json toJson() const;
};

struct KeyValue {
    QString key;
    QString value;

    bool operator==(const KeyValue& other) const = default;
    QString toString() const;
    Json toJson() const;
};

size_t qHash(const LocalProduct& record, size_t seed = 0);
size_t qHash(const OutboxOp& record, size_t seed = 0);
size_t qHash(const CachedRate& record, size_t seed = 0);
size_t qHash(const KeyValue& record, size_t seed = 0);

// Change sets: every column absent, null or a value. `insert` builds the form that an insert needs, with the
// required columns as parameters.

struct LocalProductChanges {
    Value<QString> id;
    Value<QString> businessId;
    Value<QString> name;
    Value<QString> sku;
    Value<QString> categoryId;
    Value<QString> imageUrl;
    Value<bool> showInCatalog;
    Value<QString> unit;
    Value<bool> allowsFraction;
    Value<Decimal> priceCup;
    Value<Decimal> stockQuantity;
    Value<Decimal> minStock;
    Value<Decimal> packSize;
    Value<bool> isActive;
    Value<QDateTime> updatedAt;

    static LocalProductChanges insert(QString id, QString businessId, QString name, QString unit,
                                      bool allowsFraction, Decimal priceCup, Decimal stockQuantity,
                                      Decimal minStock, bool isActive, QDateTime updatedAt,
                                      Value<QString> sku = {}, Value<QString> categoryId = {},
                                      Value<QString> imageUrl = {}, Value<bool> showInCatalog = {},
                                      Value<Decimal> packSize = {});
    bool operator==(const LocalProductChanges& other) const = default;
};

struct OutboxOpChanges {
    Value<QString> id;
    Value<QString> businessId;
    Value<QString> userId;
    Value<QString> kind;
    Value<QString> payload;
    Value<OutboxStatus> status;
    Value<qint64> attempts;
    Value<QDateTime> nextAttemptAt;
    Value<QString> lastError;
    Value<QString> result;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // A new pending operation: no attempts, no next attempt, no error, no result.
    static OutboxOpChanges insert(QString id, QString businessId, QString userId, QString kind,
                                  QString payload, QDateTime createdAt, QDateTime updatedAt);
    // The same change set with `updatedAt` replaced.
    OutboxOpChanges withUpdatedAt(Value<QDateTime> updatedAt) const;
    bool isEmpty() const;
    bool operator==(const OutboxOpChanges& other) const = default;
};

struct CachedRateChanges {
    Value<QString> id;
    Value<Decimal> cupPerUnit;
    Value<QString> source;
    Value<QDateTime> sourceTimestamp;
    Value<QDateTime> fetchedAt;

    static CachedRateChanges insert(QString id, Decimal cupPerUnit, QString source, QDateTime fetchedAt,
                                    Value<QDateTime> sourceTimestamp = {});
    bool operator==(const CachedRateChanges& other) const = default;
};

struct KeyValueChanges {
    Value<QString> key;
    Value<QString> value;

    static KeyValueChanges insert(QString key, QString value);
    bool operator==(const KeyValueChanges& other) const = default;
};

class AppDatabase;

// Table descriptions: the SQL table, its columns, and the mapping between rows, records and change sets.
// Two descriptions are equal when they describe the same table of the same database.
template <typename Derived, typename RecordT, typename ChangesT> class TableDescription {
public:
    using Record = RecordT;
    using Changes = ChangesT;

    // Whether a select leaves out rows it cannot read instead of failing (see OutboxOps).
    static constexpr bool kSkipsUnreadableRows = false;

    explicit TableDescription(const AppDatabase* database = nullptr) : m_database(database) {}
    QString tableName() const { return Derived::info().name; }
    const AppDatabase* database() const { return m_database; }
    bool operator==(const TableDescription& other) const { return m_database == other.m_database; }

private:
    const AppDatabase* m_database;
};

class LocalProducts : public TableDescription<LocalProducts, LocalProduct, LocalProductChanges> {
public:
    using TableDescription::TableDescription;
    static const TableInfo& info();
    static LocalProduct map(const SqlRow& row, const QString& prefix = {});
    static ColumnValues toColumns(const LocalProductChanges& changes);
    static ColumnValues toColumns(const LocalProduct& record);
};

class OutboxOps : public TableDescription<OutboxOps, OutboxOp, OutboxOpChanges> {
public:
    using TableDescription::TableDescription;
    // A row of a newer program's making (a status this one does not know) must not hide every other row of
    // the queue: it is left out of the lists and reported.
    static constexpr bool kSkipsUnreadableRows = true;
    static const TableInfo& info();
    static OutboxOp map(const SqlRow& row, const QString& prefix = {});
    static ColumnValues toColumns(const OutboxOpChanges& changes);
    static ColumnValues toColumns(const OutboxOp& record);
};

class CachedRates : public TableDescription<CachedRates, CachedRate, CachedRateChanges> {
public:
    using TableDescription::TableDescription;
    static const TableInfo& info();
    static CachedRate map(const SqlRow& row, const QString& prefix = {});
    static ColumnValues toColumns(const CachedRateChanges& changes);
    static ColumnValues toColumns(const CachedRate& record);
};

class KeyValues : public TableDescription<KeyValues, KeyValue, KeyValueChanges> {
public:
    using TableDescription::TableDescription;
    static const TableInfo& info();
    static KeyValue map(const SqlRow& row, const QString& prefix = {});
    static ColumnValues toColumns(const KeyValueChanges& changes);
    static ColumnValues toColumns(const KeyValue& record);
};

} // namespace verallo
