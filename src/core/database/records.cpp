/*
 * Converts the four local record types between database rows, typed structs, column lists for
 * writing, JSON and a printed form. Each table has one static description whose column order fixes
 * the indexes used when writing, while reading goes by column name. Small overload sets turn a
 * single field into SQL, text or JSON, so the record code only lists fields. Change objects emit
 * just the fields that were set, and full records emit them all. A new column therefore has to be
 * added to the description, the reader, both writers, the printed form and the JSON together.
 */
#include "core/database/records.h"

#include <QHashFunctions>

#include <array>

namespace verallo {

namespace {

// Indexed by the numeric value of OutboxStatus, so the order must match the enum. These texts are
// stored in rows and queried by, so renaming one makes existing rows unreadable.
constexpr std::array<const char*, 5> statusNames = {"pending", "syncing", "synced", "conflict", "failed"};

// The two names are the SQL column and the record's field. The fifth value is true only for the
// columns built by boolColumn.
ColumnInfo textColumn(const char* name, const char* field, bool nullable = false) {
    return {
        QString::fromLatin1(name), QString::fromLatin1(field), SqlType::Text, nullable, false, std::nullopt};
}

// Also describes the date columns, which are stored as integers.
ColumnInfo intColumn(const char* name, const char* field, bool nullable = false,
                     std::optional<qint64> defaultValue = std::nullopt) {
    return {QString::fromLatin1(name),
            QString::fromLatin1(field),
            SqlType::Integer,
            nullable,
            false,
            defaultValue};
}

// A truth value is stored as an integer and is never nullable here; the flag tells it apart from a
// plain number.
ColumnInfo boolColumn(const char* name, const char* field,
                      std::optional<qint64> defaultValue = std::nullopt) {
    return {
        QString::fromLatin1(name), QString::fromLatin1(field), SqlType::Integer, false, true, defaultValue};
}

// The overload is chosen by the field's static type, so a field of a new type needs its own toSql,
// show and json before a record can list it.
SqlValue toSql(const QString& v) {
    return SqlValue(v);
}
SqlValue toSql(bool v) {
    return sqlBool(v);
}
SqlValue toSql(qint64 v) {
    return SqlValue(v);
}
SqlValue toSql(const QDateTime& v) {
    return sqlDateTime(v);
}
SqlValue toSql(OutboxStatus v) {
    return SqlValue(outboxStatusName(v));
}
// Decimals are stored as text, which avoids the rounding of a floating-point column.
SqlValue toSql(const Decimal& v) {
    return SqlValue(storedDecimalText(v));
}

// An empty optional is written as SQL NULL, which differs from leaving the column out.
template <typename T> SqlValue toSql(const std::optional<T>& v) {
    return v ? toSql(*v) : SqlValue();
}

// A field that was not set adds no entry, so an update leaves its column alone; one set to null
// adds an entry holding NULL. In requeueOp, nextAttemptAt is written as NULL while the unset
// lastError is not written at all. Overload resolution prefers this more specialised template for
// a Value.
template <typename T> void put(ColumnValues& out, int index, const Value<T>& value) {
    if (value.isPresent())
        out.emplace_back(index, toSql(value.optional()));
}

// Used for full records: the column is emitted whatever the value, so an empty optional overwrites
// what was stored.
template <typename T> void put(ColumnValues& out, int index, const T& value) {
    out.emplace_back(index, toSql(value));
}

// The text form of one field value in a record's printed form.
QString show(const QString& v) {
    return v;
}
QString show(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString show(qint64 v) {
    return QString::number(v);
}
// Printed in local time, so the same instant reads differently on machines in different time
// zones.
QString show(const QDateTime& v) {
    return v.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
QString show(OutboxStatus v) {
    return outboxStatusName(v);
}
QString show(const Decimal& v) {
    return v.toString();
}
template <typename T> QString show(const std::optional<T>& v) {
    return v ? show(*v) : QStringLiteral("null");
}

// Builds text such as KeyValue(key: a, value: b). Each add returns the same object so calls can be
// chained, and done closes the bracket on a copy, leaving the printer's own text open.
class Printer {
public:
    explicit Printer(const char* name) : m_text(QString::fromLatin1(name) + '(') {}
    template <typename T> Printer& add(const char* field, const T& value) {
        // The separator goes before each field except the first, so no trailing comma has to be
        // removed.
        if (!m_first)
            m_text += QStringLiteral(", ");
        m_first = false;
        m_text += QString::fromLatin1(field) + QStringLiteral(": ") + show(value);
        return *this;
    }
    QString done() const { return m_text + ')'; }

private:
    QString m_text;
    bool m_first = true;
};

Json json(const QString& v) {
    return sstr(v);
}
Json json(bool v) {
    return v;
}
Json json(qint64 v) {
    return v;
}
// JSON carries milliseconds since the epoch, whereas the outbox queries compare the updated_at
// column in seconds; the two numbers must not be mixed.
Json json(const QDateTime& v) {
    return v.toMSecsSinceEpoch();
}
Json json(OutboxStatus v) {
    return sstr(outboxStatusName(v));
}
// Written as a JSON string, because a JSON number is often read back as a double and could lose
// digits.
Json json(const Decimal& v) {
    return v.toStdString();
}
// An empty optional becomes JSON null, so the key is still present in the object.
template <typename T> Json json(const std::optional<T>& v) {
    return v ? json(*v) : Json();
}

} // namespace

// The value is used directly as an index, so it must be one of the five declared statuses.
QString outboxStatusName(OutboxStatus status) {
    return QString::fromLatin1(statusNames[static_cast<size_t>(status)]);
}

// The comparison is exact and case-sensitive: "synced" is found at index 2 and "Synced" is
// refused.
OutboxStatus outboxStatusFromName(const QString& name) {
    for (size_t i = 0; i < statusNames.size(); ++i) {
        if (name == QLatin1String(statusNames[i]))
            return static_cast<OutboxStatus>(i);
    }
    // An unknown text throws instead of falling back to a default, since treating it as pending,
    // say, could send an operation again.
    throw DataReadException(QStringLiteral("\"%1\" is not an outbox status").arg(name));
}

// ---- LocalProduct

QString LocalProduct::toString() const {
    return Printer("LocalProduct")
        .add("id", id)
        .add("businessId", businessId)
        .add("name", name)
        .add("sku", sku)
        .add("categoryId", categoryId)
        .add("imageUrl", imageUrl)
        .add("showInCatalog", showInCatalog)
        .add("unit", unit)
        .add("allowsFraction", allowsFraction)
        .add("priceCup", priceCup)
        .add("stockQuantity", stockQuantity)
        .add("minStock", minStock)
        .add("packSize", packSize)
        .add("isActive", isActive)
        .add("updatedAt", updatedAt)
        .done();
}

// Keys are the camel-case field names, not the column names. A braced list of pairs that each
// start with a string becomes a JSON object.
Json LocalProduct::toJson() const {
    return Json{{"id", json(id)},
                {"businessId", json(businessId)},
                {"name", json(name)},
                {"sku", json(sku)},
                {"categoryId", json(categoryId)},
                {"imageUrl", json(imageUrl)},
                {"showInCatalog", json(showInCatalog)},
                {"unit", json(unit)},
                {"allowsFraction", json(allowsFraction)},
                {"priceCup", json(priceCup)},
                {"stockQuantity", json(stockQuantity)},
                {"minStock", json(minStock)},
                {"packSize", json(packSize)},
                {"isActive", json(isActive)},
                {"updatedAt", json(updatedAt)}};
}

// Built on first use and then shared; C++ makes that first initialisation thread-safe. The
// positions here, 0 for id up to 14 for updated_at, are the indexes toColumns writes with, so
// inserting a column in the middle shifts each later one.
const TableInfo& LocalProducts::info() {
    static const TableInfo table{
        QStringLiteral("local_products"),
        {textColumn("id", "id"), textColumn("business_id", "businessId"), textColumn("name", "name"),
         textColumn("sku", "sku", true), textColumn("category_id", "categoryId", true),
         textColumn("image_url", "imageUrl", true), boolColumn("show_in_catalog", "showInCatalog", 1),
         textColumn("unit", "unit"), boolColumn("allows_fraction", "allowsFraction"),
         textColumn("price_cup", "priceCup"), textColumn("stock_quantity", "stockQuantity"),
         textColumn("min_stock", "minStock"), textColumn("pack_size", "packSize", true),
         boolColumn("is_active", "isActive"), intColumn("updated_at", "updatedAt")},
        QStringLiteral("id")};
    return table;
}

// Columns are found by name, but the values fill the struct by position, so this order must follow
// the field order of LocalProduct. Two neighbouring fields of the same type could be swapped
// without a compiler error.
LocalProduct LocalProducts::map(const SqlRow& row, const QString& prefix) {
    RowReader r(row, info(), prefix);
    return LocalProduct{r.text("id"),
                        r.text("business_id"),
                        r.text("name"),
                        r.optText("sku"),
                        r.optText("category_id"),
                        r.optText("image_url"),
                        r.boolean("show_in_catalog"),
                        r.text("unit"),
                        r.boolean("allows_fraction"),
                        r.decimal("price_cup"),
                        r.decimal("stock_quantity"),
                        r.decimal("min_stock"),
                        r.optDecimal("pack_size"),
                        r.boolean("is_active"),
                        r.dateTime("updated_at")};
}

// Each number is the column's position in info(). Only set fields are emitted, so the result may
// be shorter than 15 entries, or empty.
ColumnValues LocalProducts::toColumns(const LocalProductChanges& c) {
    ColumnValues out;
    out.reserve(15);
    put(out, 0, c.id);
    put(out, 1, c.businessId);
    put(out, 2, c.name);
    put(out, 3, c.sku);
    put(out, 4, c.categoryId);
    put(out, 5, c.imageUrl);
    put(out, 6, c.showInCatalog);
    put(out, 7, c.unit);
    put(out, 8, c.allowsFraction);
    put(out, 9, c.priceCup);
    put(out, 10, c.stockQuantity);
    put(out, 11, c.minStock);
    put(out, 12, c.packSize);
    put(out, 13, c.isActive);
    put(out, 14, c.updatedAt);
    return out;
}

// Emits all 15 columns, including NULL for an empty sku, category, image or pack size, so writing
// it replaces the whole row.
ColumnValues LocalProducts::toColumns(const LocalProduct& p) {
    ColumnValues out;
    out.reserve(15);
    put(out, 0, p.id);
    put(out, 1, p.businessId);
    put(out, 2, p.name);
    put(out, 3, p.sku);
    put(out, 4, p.categoryId);
    put(out, 5, p.imageUrl);
    put(out, 6, p.showInCatalog);
    put(out, 7, p.unit);
    put(out, 8, p.allowsFraction);
    put(out, 9, p.priceCup);
    put(out, 10, p.stockQuantity);
    put(out, 11, p.minStock);
    put(out, 12, p.packSize);
    put(out, 13, p.isActive);
    put(out, 14, p.updatedAt);
    return out;
}

// The plain parameters are the columns that must have a value. The Value parameters are nullable
// or, for showInCatalog, have a declared default of 1; one passed as absent stays out of the
// column list.
LocalProductChanges LocalProductChanges::insert(QString id, QString businessId, QString name, QString unit,
                                                bool allowsFraction, Decimal priceCup, Decimal stockQuantity,
                                                Decimal minStock, bool isActive, QDateTime updatedAt,
                                                Value<QString> sku, Value<QString> categoryId,
                                                Value<QString> imageUrl, Value<bool> showInCatalog,
                                                Value<Decimal> packSize) {
    LocalProductChanges c;
    c.id = std::move(id);
    c.businessId = std::move(businessId);
    c.name = std::move(name);
    c.sku = std::move(sku);
    c.categoryId = std::move(categoryId);
    c.imageUrl = std::move(imageUrl);
    c.showInCatalog = std::move(showInCatalog);
    c.unit = std::move(unit);
    c.allowsFraction = allowsFraction;
    c.priceCup = std::move(priceCup);
    c.stockQuantity = std::move(stockQuantity);
    c.minStock = std::move(minStock);
    c.packSize = std::move(packSize);
    c.isActive = isActive;
    c.updatedAt = std::move(updatedAt);
    return c;
}

// ---- OutboxOp

QString OutboxOp::toString() const {
    // The payload and the last error are printed in full, so the length of this text depends on
    // the operation.
    return Printer("OutboxOp")
        .add("id", id)
        .add("businessId", businessId)
        .add("userId", userId)
        .add("kind", kind)
        .add("payload", payload)
        .add("status", status)
        .add("attempts", attempts)
        .add("nextAttemptAt", nextAttemptAt)
        .add("lastError", lastError)
        .add("result", result)
        .add("createdAt", createdAt)
        .add("updatedAt", updatedAt)
        .done();
}

// The payload goes out as a JSON string holding its stored text; it is not parsed into a nested
// object.
Json OutboxOp::toJson() const {
    return Json{{"id", json(id)},
                {"businessId", json(businessId)},
                {"userId", json(userId)},
                {"kind", json(kind)},
                {"payload", json(payload)},
                {"status", json(status)},
                {"attempts", json(attempts)},
                {"nextAttemptAt", json(nextAttemptAt)},
                {"lastError", json(lastError)},
                {"result", json(result)},
                {"createdAt", json(createdAt)},
                {"updatedAt", json(updatedAt)}};
}

// Attempts starts at 0 by default, which failUnsentOp relies on to recognise a pending row that
// was never tried. A next attempt time may be null, and dueOps reads that as due now.
const TableInfo& OutboxOps::info() {
    static const TableInfo table{
        QStringLiteral("outbox_ops"),
        {textColumn("id", "id"), textColumn("business_id", "businessId"), textColumn("user_id", "userId"),
         textColumn("kind", "kind"), textColumn("payload", "payload"), textColumn("status", "status"),
         intColumn("attempts", "attempts", false, 0), intColumn("next_attempt_at", "nextAttemptAt", true),
         textColumn("last_error", "lastError", true), textColumn("result", "result", true),
         intColumn("created_at", "createdAt"), intColumn("updated_at", "updatedAt")},
        QStringLiteral("id")};
    return table;
}

// An unknown status text makes outboxStatusFromName throw, so such a row fails to load as a whole.
OutboxOp OutboxOps::map(const SqlRow& row, const QString& prefix) {
    RowReader r(row, info(), prefix);
    return OutboxOp{r.text("id"),
                    r.text("business_id"),
                    r.text("user_id"),
                    r.text("kind"),
                    r.text("payload"),
                    outboxStatusFromName(r.text("status")),
                    r.integer("attempts"),
                    r.optDateTime("next_attempt_at"),
                    r.optText("last_error"),
                    r.optText("result"),
                    r.dateTime("created_at"),
                    r.dateTime("updated_at")};
}

// Indexes run from 0 for id to 11 for updated_at, as in info(). Updates built field by field, such
// as the one in claimOp, rely on unset fields being left out.
ColumnValues OutboxOps::toColumns(const OutboxOpChanges& c) {
    ColumnValues out;
    out.reserve(12);
    put(out, 0, c.id);
    put(out, 1, c.businessId);
    put(out, 2, c.userId);
    put(out, 3, c.kind);
    put(out, 4, c.payload);
    put(out, 5, c.status);
    put(out, 6, c.attempts);
    put(out, 7, c.nextAttemptAt);
    put(out, 8, c.lastError);
    put(out, 9, c.result);
    put(out, 10, c.createdAt);
    put(out, 11, c.updatedAt);
    return out;
}

// Writes the stored status and attempts as they stand, unlike OutboxOpChanges::insert, which
// starts a fresh pending row.
ColumnValues OutboxOps::toColumns(const OutboxOp& o) {
    ColumnValues out;
    out.reserve(12);
    put(out, 0, o.id);
    put(out, 1, o.businessId);
    put(out, 2, o.userId);
    put(out, 3, o.kind);
    put(out, 4, o.payload);
    put(out, 5, o.status);
    put(out, 6, o.attempts);
    put(out, 7, o.nextAttemptAt);
    put(out, 8, o.lastError);
    put(out, 9, o.result);
    put(out, 10, o.createdAt);
    put(out, 11, o.updatedAt);
    return out;
}

// A new operation always starts as pending. Attempts, next attempt, last error and result stay
// unset, so attempts relies on its column default and the others on being nullable.
OutboxOpChanges OutboxOpChanges::insert(QString id, QString businessId, QString userId, QString kind,
                                        QString payload, QDateTime createdAt, QDateTime updatedAt) {
    OutboxOpChanges c;
    c.id = std::move(id);
    c.businessId = std::move(businessId);
    c.userId = std::move(userId);
    c.kind = std::move(kind);
    c.payload = std::move(payload);
    c.status = OutboxStatus::Pending;
    c.createdAt = std::move(createdAt);
    c.updatedAt = std::move(updatedAt);
    return c;
}

// Works on a copy, so the caller's changes keep their own time and can be used again. The given
// value replaces an earlier one, even when it is absent.
OutboxOpChanges OutboxOpChanges::withUpdatedAt(Value<QDateTime> updatedAt) const {
    OutboxOpChanges copy = *this;
    copy.updatedAt = std::move(updatedAt);
    return copy;
}

// Empty means no field was set. A field set to null still yields a column entry, so changes that
// only clear nextAttemptAt are not empty.
bool OutboxOpChanges::isEmpty() const {
    return OutboxOps::toColumns(*this).empty();
}

// ---- CachedRate

QString CachedRate::toString() const {
    return Printer("CachedRate")
        .add("id", id)
        .add("cupPerUnit", cupPerUnit)
        .add("source", source)
        .add("sourceTimestamp", sourceTimestamp)
        .add("fetchedAt", fetchedAt)
        .done();
}

Json CachedRate::toJson() const {
    return Json{{"id", json(id)},
                {"cupPerUnit", json(cupPerUnit)},
                {"source", json(source)},
                {"sourceTimestamp", json(sourceTimestamp)},
                {"fetchedAt", json(fetchedAt)}};
}

// The rate is a text column, like the product prices. Only source_timestamp may be null;
// fetched_at is required, and latestRate sorts by it.
const TableInfo& CachedRates::info() {
    static const TableInfo table{
        QStringLiteral("cached_rates"),
        {textColumn("id", "id"), textColumn("cup_per_unit", "cupPerUnit"), textColumn("source", "source"),
         intColumn("source_timestamp", "sourceTimestamp", true), intColumn("fetched_at", "fetchedAt")},
        QStringLiteral("id")};
    return table;
}

// The source's own time is read as optional, so a rate stored without one still loads.
CachedRate CachedRates::map(const SqlRow& row, const QString& prefix) {
    RowReader r(row, info(), prefix);
    return CachedRate{r.text("id"), r.decimal("cup_per_unit"), r.text("source"),
                      r.optDateTime("source_timestamp"), r.dateTime("fetched_at")};
}

// Also the first step of saveRate, which validates this list before writing it; an unset required
// field is simply missing from it.
ColumnValues CachedRates::toColumns(const CachedRateChanges& c) {
    ColumnValues out;
    put(out, 0, c.id);
    put(out, 1, c.cupPerUnit);
    put(out, 2, c.source);
    put(out, 3, c.sourceTimestamp);
    put(out, 4, c.fetchedAt);
    return out;
}

// An empty source time is written as NULL here, whereas the overload for changes can leave that
// column untouched.
ColumnValues CachedRates::toColumns(const CachedRate& r) {
    ColumnValues out;
    put(out, 0, r.id);
    put(out, 1, r.cupPerUnit);
    put(out, 2, r.source);
    put(out, 3, r.sourceTimestamp);
    put(out, 4, r.fetchedAt);
    return out;
}

// Only the source's time is optional. The caller supplies fetchedAt; no clock is read here.
CachedRateChanges CachedRateChanges::insert(QString id, Decimal cupPerUnit, QString source,
                                            QDateTime fetchedAt, Value<QDateTime> sourceTimestamp) {
    CachedRateChanges c;
    c.id = std::move(id);
    c.cupPerUnit = std::move(cupPerUnit);
    c.source = std::move(source);
    c.sourceTimestamp = std::move(sourceTimestamp);
    c.fetchedAt = std::move(fetchedAt);
    return c;
}

// ---- KeyValue

QString KeyValue::toString() const {
    return Printer("KeyValue").add("key", key).add("value", value).done();
}

Json KeyValue::toJson() const {
    return Json{{"key", json(key)}, {"value", json(value)}};
}

// The table is identified by its key column and has no id. Both columns are required, so having no
// value means having no row.
const TableInfo& KeyValues::info() {
    static const TableInfo table{QStringLiteral("key_values"),
                                 {textColumn("key", "key"), textColumn("value", "value")},
                                 QStringLiteral("key")};
    return table;
}

KeyValue KeyValues::map(const SqlRow& row, const QString& prefix) {
    RowReader r(row, info(), prefix);
    return KeyValue{r.text("key"), r.text("value")};
}

// With only the value set, the list holds a single entry with index 1; positions are not
// renumbered.
ColumnValues KeyValues::toColumns(const KeyValueChanges& c) {
    ColumnValues out;
    put(out, 0, c.key);
    put(out, 1, c.value);
    return out;
}

ColumnValues KeyValues::toColumns(const KeyValue& kv) {
    ColumnValues out;
    put(out, 0, kv.key);
    put(out, 1, kv.value);
    return out;
}

// Sets both columns, which lets AppDatabase::setValue use the result for a new row and for
// replacing an existing one.
KeyValueChanges KeyValueChanges::insert(QString key, QString value) {
    KeyValueChanges c;
    c.key = std::move(key);
    c.value = std::move(value);
    return c;
}

// Hashes follow the printed form, which covers every field and prints equal records identically.
size_t qHash(const LocalProduct& record, size_t seed) {
    // The argument is a QString, so argument-dependent lookup finds Qt's own qHash and the call
    // does not recurse. Each call builds the full printed text, which makes hashing a large record
    // comparatively slow.
    return qHash(record.toString(), seed);
}
size_t qHash(const OutboxOp& record, size_t seed) {
    // A long payload is part of the hashed text, so the cost grows with it.
    return qHash(record.toString(), seed);
}
size_t qHash(const CachedRate& record, size_t seed) {
    return qHash(record.toString(), seed);
}
size_t qHash(const KeyValue& record, size_t seed) {
    return qHash(record.toString(), seed);
}

} // namespace verallo
