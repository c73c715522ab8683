/*
 * Holds the SQL layer's shared pieces: turning values into their stored form, building filters and
 * table definitions, checking change sets and reading result rows back into typed values. Filters
 * carry their text and bound values side by side, and each combination keeps the values in
 * placeholder order. On the way back, RowReader accepts several storage types for a column and
 * throws DataReadException when a value cannot be converted or a required one is NULL.
 */
#include "core/database/sql.h"

#include <sqlite3.h>

#include <limits>

namespace verallo {

// For instants before 1970 this moves forward: -1500 ms is stored as -1, not -2.
qint64 toEpochSeconds(const QDateTime& instant) {
    // Integer division truncates toward zero, which is what every stored time stamp has always used.
    return instant.toMSecsSinceEpoch() / 1000;
}

QDateTime fromEpochSeconds(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

SqlValue sqlText(const QString& text) {
    return SqlValue(text);
}
SqlValue sqlBool(bool value) {
    return SqlValue(qint64(value ? 1 : 0));
}
SqlValue sqlDateTime(const QDateTime& instant) {
    return SqlValue(toEpochSeconds(instant));
}

// Scales the fraction to a whole number and places the decimal point by hand. For 5/4 the loop
// stops at power 100 with 2 places, 5 * 25 gives 125, and the text is "1.25". Values outside the
// machine-integer range, or without an exact form in 18 places, such as 1/3, go to
// Decimal::toString.
QString storedDecimalText(const Decimal& value) {
    const mpq_class& q = value.raw();
    const mpz_class& den = q.get_den();
    if (!q.get_num().fits_slong_p() || !den.fits_ulong_p())
        return value.toString();
    const long num = q.get_num().get_si();
    const unsigned long d = den.get_ui();
    // The smallest power of ten that the (reduced) denominator divides gives the shortest exact form.
    unsigned long power = 1;
    int places = 0;
    while (places < 18 && power % d != 0) {
        power *= 10;
        ++places;
    }
    if (power % d != 0)
        return value.toString();
    // The numerator times a power of ten can exceed 64 bits, so the product is formed in 128 and
    // only then checked against the range the digit loops work in.
    const __int128 scaled = static_cast<__int128>(num) * static_cast<__int128>(power / d);
    const unsigned __int128 magnitude = scaled < 0 ? -static_cast<unsigned __int128>(scaled) : scaled;
    if (magnitude > static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()))
        return value.toString();
    // Written back to front into a stack buffer: one allocation for the finished text.
    quint64 m = static_cast<quint64>(magnitude);
    // The longest result is 19 digits, a point and a sign, well within the buffer.
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    // Runs once per decimal place even when m is already 0, which keeps leading zeros: 1/20 has m
    // = 5 and 2 places, giving "05" behind the point.
    for (int i = 0; i < places; ++i) {
        *--p = char('0' + m % 10);
        m /= 10;
    }
    if (places > 0)
        *--p = '.';
    // A do-while, so that a zero whole part still writes its digit, as in "0.05" or plain "0".
    do {
        *--p = char('0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (scaled < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString sqlValueText(const SqlValue& value) {
    if (auto* i = std::get_if<qint64>(&value))
        return QString::number(*i);
    // Seventeen significant digits are enough for a double to be read back unchanged.
    if (auto* d = std::get_if<double>(&value))
        return QString::number(*d, 'g', 17);
    if (auto* s = std::get_if<QString>(&value))
        return *s;
    return QStringLiteral("null");
}

QString InvalidDataException::toString() const {
    return QStringLiteral("InvalidDataException: invalid data for %1: %2")
        .arg(m_table, m_problems.join("; "));
}

// The extended code is needed because the basic constraint code is the same for NOT NULL, CHECK
// and UNIQUE failures.
bool DatabaseException::isPrimaryKeyConflict() const {
    return m_extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY;
}

QString DatabaseException::toString() const {
    return QStringLiteral("SqliteException(%1): %2").arg(m_extendedCode).arg(m_message);
}

// An empty side means no restriction and drops out, so filters can be built up from optional
// parts. The parentheses keep an OR inside either side from regrouping.
SqlExpr operator&&(const SqlExpr& a, const SqlExpr& b) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return {QStringLiteral("(%1) AND (%2)").arg(a.sql, b.sql), a.args + b.args};
}

SqlExpr operator||(const SqlExpr& a, const SqlExpr& b) {
    return {QStringLiteral("(%1) OR (%2)").arg(a.sql, b.sql), a.args + b.args};
}

SqlExpr operator!(const SqlExpr& a) {
    return {QStringLiteral("NOT (%1)").arg(a.sql), a.args};
}

// Doubling an inner quote is SQL's escape within a quoted identifier: a"b becomes "a""b".
QString Col::quoted() const {
    QString escaped = m_name;
    escaped.replace('"', QStringLiteral("\"\""));
    return '"' + escaped + '"';
}

// A NULL bound here makes the comparison itself NULL, which matches no row; isNull and isNotNull
// are the tests for that.
SqlExpr Col::op(const QString& sqlOperator, const SqlValue& v) const {
    return {quoted() + ' ' + sqlOperator + QStringLiteral(" ?"), {v}};
}

// The prefix is bound twice, once per placeholder. SQLite measures its length so that it counts
// characters the same way substr does, whereas QString counts UTF-16 units.
SqlExpr Col::startsWith(const QString& prefix) const {
    return {QStringLiteral("substr(") + quoted() + QStringLiteral(", 1, length(?)) = ?"),
            {sqlText(prefix), sqlText(prefix)}};
}

SqlExpr Col::isNull() const {
    return {quoted() + QStringLiteral(" IS NULL"), {}};
}
SqlExpr Col::isNotNull() const {
    return {quoted() + QStringLiteral(" IS NOT NULL"), {}};
}

SqlExpr Col::isIn(const QList<SqlValue>& values) const {
    // An empty list matches nothing, so the constant false stands in for it.
    if (values.isEmpty())
        return {QStringLiteral("0"), {}};
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return {quoted() + QStringLiteral(" IN (") + marks.join(", ") + ')', values};
}

// A NULL column is left out when the list has values, since NOT of NULL is NULL. With an empty
// list the filter is NOT (0), which keeps every row, NULL ones included.
SqlExpr Col::isNotIn(const QList<SqlValue>& values) const {
    return !isIn(values);
}

QString ColumnInfo::definition() const {
    QString def = Col(name).quoted() + ' ' +
                  (type == SqlType::Text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER")) +
                  (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (defaultValue)
        def += QStringLiteral(" DEFAULT ") + QString::number(*defaultValue);
    if (isBool)
        def += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(Col(name).quoted());
    return def;
}

int TableInfo::indexOf(const QString& column) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column)
            return i;
    }
    return -1;
}

QString TableInfo::createStatement() const {
    QStringList parts;
    for (const auto& column : columns)
        parts << column.definition();
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(Col(primaryKey).quoted());
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(Col(name).quoted(), parts.join(", "));
}

// Gathers all problems before throwing, so the caller sees them together. An update may leave
// columns out and is checked only for NULLs; an insert must also supply each required column.
void validateColumns(const TableInfo& table, const ColumnValues& values, bool forInsert) {
    QStringList problems;
    QStringList fields;
    // Bit i is set when column i is in the change set, even with a NULL, so a NULL is not also
    // reported as missing.
    quint64 present = 0; // no table has more than 64 columns
    for (const auto& [index, value] : values) {
        present |= quint64(1) << index;
        const auto& column = table.columns[index];
        if (isNull(value) && !column.nullable) {
            problems << QStringLiteral("%1: must not be null").arg(column.field);
            fields << column.field;
        }
    }
    if (forInsert) {
        for (int i = 0; i < table.columns.size(); ++i) {
            if (!(present & (quint64(1) << i)) && table.columns[i].required()) {
                problems << QStringLiteral("%1: this field is required, but it's missing")
                                .arg(table.columns[i].field);
                fields << table.columns[i].field;
            }
        }
    }
    if (!problems.isEmpty())
        throw InvalidDataException(table.name, problems, fields);
}

// A prefixed entry wins even when it holds NULL; the bare name is tried only if the prefixed one
// is absent. A column missing from the row reads as NULL. The shared static gives that case a
// reference that stays valid.
const SqlValue& RowReader::value(const QString& column) const {
    static const SqlValue nullValue;
    if (!m_prefix.isEmpty()) {
        auto it = m_row.constFind(m_prefix + '.' + column);
        if (it != m_row.constEnd())
            return *it;
    }
    auto it = m_row.constFind(column);
    return it == m_row.constEnd() ? nullValue : *it;
}

void RowReader::nullInRequired(const QString& column) const {
    throw DataReadException(
        QStringLiteral("%1.%2 is NULL but the record requires a value").arg(m_table.name, column));
}

QString RowReader::text(const QString& column) const {
    auto v = optText(column);
    if (!v)
        nullInRequired(column);
    return *v;
}

std::optional<QString> RowReader::optText(const QString& column) const {
    const auto& v = value(column);
    if (isNull(v))
        return std::nullopt;
    if (auto* s = std::get_if<QString>(&v))
        return *s;
    // Numbers are accepted as text, so a stored integer 5 reads as "5".
    return sqlValueText(v);
}

// Reals lose their fraction toward zero, and text counts only if it parses in full: "12" gives 12,
// "12a" throws.
qint64 RowReader::integer(const QString& column) const {
    const auto& v = value(column);
    if (auto* i = std::get_if<qint64>(&v))
        return *i;
    if (auto* d = std::get_if<double>(&v))
        return qint64(*d);
    if (auto* s = std::get_if<QString>(&v)) {
        bool ok = false;
        qint64 n = s->toLongLong(&ok);
        if (ok)
            return n;
        throw DataReadException(
            QStringLiteral("%1.%2 holds \"%3\", not an integer").arg(m_table.name, column, *s));
    }
    nullInRequired(column);
}

Decimal RowReader::decimal(const QString& column) const {
    auto v = optDecimal(column);
    if (!v)
        nullInRequired(column);
    return *v;
}

// Reads through optText, so a value SQLite returns as an integer is parsed like stored text. NULL
// gives no value, but unparsable text throws.
std::optional<Decimal> RowReader::optDecimal(const QString& column) const {
    auto text = optText(column);
    if (!text)
        return std::nullopt;
    auto value = Decimal::tryParse(*text);
    if (!value)
        throw DataReadException(
            QStringLiteral("%1.%2 holds \"%3\", not a decimal").arg(m_table.name, column, *text));
    return value;
}

bool RowReader::boolean(const QString& column) const {
    return integer(column) != 0;
}

QDateTime RowReader::dateTime(const QString& column) const {
    return fromEpochSeconds(integer(column));
}

std::optional<QDateTime> RowReader::optDateTime(const QString& column) const {
    // Tested first because dateTime treats NULL as an error.
    if (isNull(value(column)))
        return std::nullopt;
    return dateTime(column);
}

} // namespace verallo
