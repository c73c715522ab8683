#pragma once

#include "core/errors.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace verallo {

// One SQLite value as it is bound into a statement or read from a result row. std::monostate is NULL.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

// A result row: column name (as SQLite reports it, possibly "table.column") to value.
using SqlRow = QHash<QString, SqlValue>;

inline bool isNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

// Date-times are stored as whole epoch seconds; the fraction of a second is dropped, never rounded.
qint64 toEpochSeconds(const QDateTime& instant);
// Reads stored epoch seconds back as a local date-time.
QDateTime fromEpochSeconds(qint64 seconds);

SqlValue sqlText(const QString& text);
SqlValue sqlBool(bool value);
SqlValue sqlDateTime(const QDateTime& instant);
// The exact decimal text Decimal::toString gives, quicker for the small numbers stored row by row.
QString storedDecimalText(const Decimal& value);

// A column holds something the record type cannot take (NULL in a required field, an unknown status name).
class DataReadException : public VeralloError {
public:
    explicit DataReadException(QString message) : m_message(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return QStringLiteral("DataReadException: ") + m_message; }

private:
    QString m_message;
};

// A change set that the table refuses (a required column missing, NULL where the column takes none). Raised
// before any statement is sent.
class InvalidDataException : public VeralloError {
public:
    InvalidDataException(QString table, QStringList problems, QStringList fields)
        : m_table(std::move(table)), m_problems(std::move(problems)), m_fields(std::move(fields)) {}
    QString table() const { return m_table; }
    // The record field names involved, in column order.
    QStringList fields() const { return m_fields; }
    QStringList problems() const { return m_problems; }
    QString toString() const override;

private:
    QString m_table;
    QStringList m_problems;
    QStringList m_fields;
};

// An error reported by SQLite (constraint, full disk, locked or damaged file), carried to the caller.
class DatabaseException : public VeralloError {
public:
    DatabaseException(QString message, int code, int extendedCode)
        : m_message(std::move(message)), m_code(code), m_extendedCode(extendedCode) {}
    QString message() const { return m_message; }
    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }
    bool isPrimaryKeyConflict() const;
    QString toString() const override;

private:
    QString m_message;
    int m_code;
    int m_extendedCode;
};

// A piece of SQL with its placeholders and the values bound to them. The text only ever comes from code
// (column descriptions and the helpers below); data always travels in `args`.
struct SqlExpr {
    QString sql;
    QList<SqlValue> args;

    bool isEmpty() const { return sql.isEmpty(); }
};

SqlExpr operator&&(const SqlExpr& a, const SqlExpr& b);
SqlExpr operator||(const SqlExpr& a, const SqlExpr& b);
SqlExpr operator!(const SqlExpr& a);

// A column reference for filters and ordering.
class Col {
public:
    explicit Col(QString name) : m_name(std::move(name)) {}
    QString quoted() const;

    SqlExpr eq(const SqlValue& v) const { return op(QStringLiteral("="), v); }
    SqlExpr ne(const SqlValue& v) const { return op(QStringLiteral("<>"), v); }
    SqlExpr lt(const SqlValue& v) const { return op(QStringLiteral("<"), v); }
    SqlExpr le(const SqlValue& v) const { return op(QStringLiteral("<="), v); }
    SqlExpr gt(const SqlValue& v) const { return op(QStringLiteral(">"), v); }
    SqlExpr ge(const SqlValue& v) const { return op(QStringLiteral(">="), v); }
    SqlExpr like(const QString& pattern) const { return op(QStringLiteral("LIKE"), sqlText(pattern)); }
    // The text begins with `prefix` exactly: no pattern characters, case as given.
    SqlExpr startsWith(const QString& prefix) const;
    SqlExpr isNull() const;
    SqlExpr isNotNull() const;
    SqlExpr isIn(const QList<SqlValue>& values) const;
    SqlExpr isNotIn(const QList<SqlValue>& values) const;

private:
    SqlExpr op(const QString& sqlOperator, const SqlValue& v) const;
    QString m_name;
};

struct OrderTerm {
    QString column;
    bool descending = false;
};

// What a select reads: filter, order and limit.
struct Query {
    SqlExpr where;
    QList<OrderTerm> orderBy;
    std::optional<qint64> limit;
};

enum class SqlType { Text, Integer };

struct ColumnInfo {
    QString name;  // SQL column name
    QString field; // record field name
    SqlType type = SqlType::Text;
    bool nullable = false;
    bool isBool = false;
    std::optional<qint64> defaultValue;

    bool required() const { return !nullable && !defaultValue; }
    // The full column definition as used by CREATE TABLE and ALTER TABLE ADD COLUMN.
    QString definition() const;
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;
    QString primaryKey;

    int indexOf(const QString& column) const;
    QString createStatement() const;
};

// The columns of a change set that are present, by index into TableInfo::columns, in column order. A present
// NULL is std::monostate; absent columns are left out.
using ColumnValues = std::vector<std::pair<int, SqlValue>>;

// Checks a change set against its table before anything is written; throws InvalidDataException.
void validateColumns(const TableInfo& table, const ColumnValues& values, bool forInsert);

// Typed reads of a result row. `prefix` selects "prefix.column" names (joins); reads fall back to the bare
// name.
class RowReader {
public:
    RowReader(const SqlRow& row, const TableInfo& table, QString prefix = {})
        : m_row(row), m_table(table), m_prefix(std::move(prefix)) {}

    QString text(const QString& column) const;
    std::optional<QString> optText(const QString& column) const;
    qint64 integer(const QString& column) const;
    Decimal decimal(const QString& column) const;
    std::optional<Decimal> optDecimal(const QString& column) const;
    bool boolean(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    std::optional<QDateTime> optDateTime(const QString& column) const;

private:
    const SqlValue& value(const QString& column) const;
    [[noreturn]] void nullInRequired(const QString& column) const;

    const SqlRow& m_row;
    const TableInfo& m_table;
    QString m_prefix;
};

QString sqlValueText(const SqlValue& value);

} // namespace verallo
