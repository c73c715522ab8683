/*
 * Runs SQL text and bound values against one SQLite connection and turns the result rows into
 * SqlRow values. A statement text goes through prepare(), which keeps the compiled statement for
 * reuse, then has its arguments bound and is stepped to its end, so it is idle again before the
 * caller gets the result. Inserts reach their kept statement by a shorter road, keyed by table,
 * column set and mode. Writes note the tables they touch, and begin(), commit() and rollback()
 * decide when, or whether, those names reach takeCommittedWrites().
 */
#include "core/database/executor.h"
#include "core/logging/log.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <QStringEncoder>

namespace verallo {

namespace {

// Enough for every statement shape the application uses; a runaway of distinct texts just starts over.
constexpr size_t maxCachedStatements = 256;

// Names come in the iteration order of `values`; insert() binds in that same order, which is what
// pairs each value with its column.
QString columnList(const TableInfo& table, const ColumnValues& values) {
    QStringList names;
    for (const auto& [index, value] : values)
        names << Col(table.columns[index].name).quoted();
    return names.join(", ");
}

} // namespace

Executor::Executor(SQLite::Database& db) : m_db(db) {}

// Destroying m_statements finalizes each kept statement, so the executor has to go before the
// connection it refers to.
Executor::~Executor() = default;

void Executor::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Both maps go together: m_insertStatements holds bare pointers to statements that m_statements
// owns, and one left behind would point to a finalized statement.
void Executor::clearStatements() {
    m_insertStatements.clear();
    m_statements.clear();
}

void Executor::reportSkippedRow(const TableInfo& table, const SqlRow& row, const std::exception_ptr& error) {
    // The row stays in the file untouched (a newer version of the program may have written it).
    const SqlValue id = row.value(table.primaryKey);
    qCWarning(lcDatabase).noquote() << "row" << sqlValueText(id) << "of" << table.name
                                    << "skipped:" << errorLogText(error);
}

void Executor::setBusyTimeout(int ms) {
    sqlite3_busy_timeout(m_db.getHandle(), ms);
}

// committed() calls this from a destructor, possibly while an exception unwinds, so it uses
// sqlite3_exec() and a log line instead of m_db.exec(), which throws.
void Executor::setDiskWait(bool wait) noexcept {
    // Between transactions only: the setting belongs to the connection and is read at each commit. It only
    // sets a flag of the connection; should it ever fail, it is said, and the commits keep the last setting.
    const char* sql = wait ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    if (sqlite3_exec(m_db.getHandle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        qCWarning(lcDatabase).noquote() << "the disk wait of commits was not changed:"
                                        << QString::fromUtf8(sqlite3_errmsg(m_db.getHandle()));
}

// The low byte of an SQLite result is its primary code: 2067 (a unique constraint) & 0xff gives
// 19, the general constraint error. The extended code is passed on beside it.
void Executor::fail(int code) {
    sqlite3* handle = m_db.getHandle();
    throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(handle)), code & 0xff,
                            sqlite3_extended_errcode(handle));
}

void Executor::failAfterStep(sqlite3_stmt* statement, int code) {
    // The message and extended code belong to the failed step; read them before the reset.
    sqlite3* handle = m_db.getHandle();
    DatabaseException error(QString::fromUtf8(sqlite3_errmsg(handle)), code & 0xff,
                            sqlite3_extended_errcode(handle));
    // The statement stays in the cache after the failure, so it is reset here to be ready for its
    // next use.
    sqlite3_reset(statement);
    throw error;
}

// The returned statement belongs to the cache. It stays valid until clearStatements() or until a
// new text finds the cache full, so callers use it at once and don't keep it.
sqlite3_stmt* Executor::prepare(const QString& sql) {
    std::string text = sql.toStdString();
    auto it = m_statements.find(text);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second.get());
        // A reset keeps the old bindings. Without this, a parameter the new call leaves unbound
        // would carry the previous call's value instead of NULL.
        sqlite3_clear_bindings(it->second.get());
        return it->second.get();
    }
    if (m_statements.size() >= maxCachedStatements) {
        m_insertStatements.clear();
        m_statements.clear();
    }
    sqlite3_stmt* raw = nullptr;
    // No tail pointer is asked for, so just the first statement in `text` is compiled; each text
    // must hold one statement.
    const int rc = sqlite3_prepare_v3(m_db.getHandle(), text.c_str(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(rc);
    }
    m_statements.emplace(std::move(text), StatementPtr(raw));
    return raw;
}

void Executor::bindOne(sqlite3_stmt* statement, int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    if (auto* i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(statement, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(statement, index, *d);
    } else if (auto* s = std::get_if<QString>(&value)) {
        // Encoded into one buffer that lives as long as the executor; SQLite copies the bytes into the
        // parameter's own memory, which it keeps from row to row, so a bound text costs no allocation.
        m_encoder.resetState();
        // requiredSpace() is an upper bound, and the length bound is what was really written: "é"
        // binds 2 bytes. An empty string binds as empty text, not NULL, because the buffer pointer
        // is never null.
        m_textBuffer.resize(size_t(m_encoder.requiredSpace(s->size())));
        char* end = m_encoder.appendToBuffer(m_textBuffer.data(), *s);
        rc = sqlite3_bind_text64(statement, index, m_textBuffer.data(),
                                 sqlite3_uint64(end - m_textBuffer.data()), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        rc = sqlite3_bind_null(statement, index);
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

// SQLite numbers parameters from 1, hence the increment before use. An argument beyond the last
// parameter makes the bind fail.
void Executor::bindAll(sqlite3_stmt* statement, const QList<SqlValue>& args) {
    int index = 0;
    for (const auto& arg : args)
        bindOne(statement, ++index, arg);
}

QList<SqlRow> Executor::readAll(sqlite3_stmt* statement) {
    QList<SqlRow> rows;
    const int count = sqlite3_column_count(statement);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(sqlite3_column_name(statement, i));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        SqlRow row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                row.insert(names[i], SqlValue(qint64(sqlite3_column_int64(statement, i))));
                break;
            case SQLITE_FLOAT:
                row.insert(names[i], SqlValue(sqlite3_column_double(statement, i)));
                break;
            case SQLITE_NULL:
                row.insert(names[i], SqlValue());
                break;
            // Text and blobs both land here and are read as UTF-8. sqlite3_column_text() comes
            // first because it may convert the value, and sqlite3_column_bytes() then gives the
            // length of the converted form.
            default: {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row.insert(names[i], SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(statement, i))));
                break;
            }
            }
        }
        rows.push_back(std::move(row));
    }
    // An error midway discards the rows already read; the caller gets the whole result or an
    // exception.
    if (rc != SQLITE_DONE)
        failAfterStep(statement, rc);
    sqlite3_reset(statement);
    return rows;
}

int Executor::runToEnd(sqlite3_stmt* statement) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        failAfterStep(statement, rc);
    // This counts rows changed directly by the latest INSERT, UPDATE or DELETE, without those
    // changed by triggers. An UPDATE counts each matched row, even when the new value equals the
    // old.
    const int changed = sqlite3_changes(m_db.getHandle());
    sqlite3_reset(statement);
    return changed;
}

// Inside a transaction the name waits in m_pendingWrites, since a rollback may still undo the
// write. Outside one, the statement has already committed by itself.
void Executor::noteWrite(const QString& table) {
    if (m_depth > 0)
        m_pendingWrites.insert(table);
    else
        m_committedWrites.insert(table);
}

QSet<QString> Executor::takeCommittedWrites() {
    return std::exchange(m_committedWrites, {});
}

// IMMEDIATE takes the write lock at the start, so waiting for another connection happens here and
// not at the first write in the body. m_depth is set afterwards: if BEGIN throws, the executor
// still counts as outside a transaction.
void Executor::begin() {
    m_db.exec("BEGIN IMMEDIATE");
    m_depth = 1;
}

// If COMMIT throws, the lines after it don't run, and transaction() calls rollback(), which drops
// the pending names.
void Executor::commit() {
    m_db.exec("COMMIT");
    m_depth = 0;
    m_committedWrites.unite(m_pendingWrites);
    m_pendingWrites.clear();
}

void Executor::rollback() {
    m_depth = 0;
    m_pendingWrites.clear();
    // A failed COMMIT may already have ended the transaction.
    if (!sqlite3_get_autocommit(m_db.getHandle())) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
            // The failure that led here is the one the caller gets.
            qCWarning(lcDatabase).noquote() << "rollback failed:" << errorLogText(std::current_exception());
        }
    }
}

QList<SqlRow> Executor::select(const TableInfo& table, const Query& query) {
    QString sql = QStringLiteral("SELECT * FROM ") + Col(table.name).quoted();
    QList<SqlValue> args = query.where.args;
    if (!query.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where.sql;
    if (!query.orderBy.isEmpty()) {
        QStringList terms;
        for (const auto& term : query.orderBy)
            terms << Col(term.column).quoted() +
                         (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        sql += QStringLiteral(" ORDER BY ") + terms.join(", ");
    }
    // The limit's placeholder is the last in the text, so its value must be appended after the
    // WHERE arguments.
    if (query.limit) {
        sql += QStringLiteral(" LIMIT ?");
        args << SqlValue(*query.limit);
    }
    return customSelect(sql, args);
}

QList<SqlRow> Executor::customSelect(const QString& sql, const QList<SqlValue>& args) {
    auto* statement = prepare(sql);
    bindAll(statement, args);
    return readAll(statement);
}

QString Executor::insertSql(const TableInfo& table, const ColumnValues& values, InsertMode mode) {
    // SQL has no empty column list, so a row without values needs this form; `mode` plays no part
    // in it.
    if (values.empty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Col(table.name).quoted());
    QStringList marks;
    for (size_t i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(Col(table.name).quoted(), columnList(table, values), marks.join(", "));
    if (mode == InsertMode::UpdateOnConflict) {
        // With columns id and name and primary key id, this gives DO UPDATE SET name =
        // excluded.name. With id alone there is nothing to overwrite, so it becomes DO NOTHING.
        QStringList sets;
        for (const auto& [index, value] : values) {
            const auto& name = table.columns[index].name;
            if (name != table.primaryKey)
                sets << QStringLiteral("%1 = excluded.%1").arg(Col(name).quoted());
        }
        sql += QStringLiteral(" ON CONFLICT(%1) DO ").arg(Col(table.primaryKey).quoted());
        sql += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(", ");
    }
    return sql;
}

qint64 Executor::insert(const TableInfo& table, const ColumnValues& values, InsertMode mode) {
    validateColumns(table, values, true);
    // A refresh writes thousands of rows with the same columns present: their statement is found by the
    // column set alone, without forming its text again.
    quint64 mask = 0;
    // One bit per present column: columns 0 and 2 give 1 | 4 = 5. Indexes must stay below 64, and
    // a given column set must always come in the same order, because the mask doesn't record
    // order.
    for (const auto& [index, value] : values)
        mask |= quint64(1) << index;
    const InsertKey key{&table, mask, mode};
    auto found = m_insertStatements.find(key);
    sqlite3_stmt* statement = nullptr;
    if (found != m_insertStatements.end()) {
        // Every parameter is bound again below (the statement has one per present column), so the old
        // bindings need no clearing; clearing them would also free the memory SQLite reuses for them.
        statement = found->second;
        sqlite3_reset(statement);
    } else {
        // prepare() may empty both maps when the cache is full, so the key is added after it
        // returns.
        statement = prepare(insertSql(table, values, mode));
        m_insertStatements.emplace(key, statement);
    }
    int index = 0;
    for (const auto& [column, value] : values)
        bindOne(statement, ++index, value);
    runToEnd(statement);
    noteWrite(table.name);
    // SQLite changes this value only when a row is really inserted. After a conflict that ended in
    // an update or in nothing, it still belongs to an earlier insert.
    return sqlite3_last_insert_rowid(m_db.getHandle());
}

int Executor::update(const TableInfo& table, const SqlExpr& where, const ColumnValues& values) {
    validateColumns(table, values, false);
    if (values.empty())
        return 0;
    QStringList sets;
    QList<SqlValue> args;
    for (const auto& [index, value] : values) {
        sets << Col(table.columns[index].name).quoted() + QStringLiteral(" = ?");
        args << value;
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(Col(table.name).quoted(), sets.join(", "));
    // The SET placeholders precede the WHERE ones, so their arguments do too. An empty `where`
    // updates the whole table.
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.sql;
        args += where.args;
    }
    return execute(sql, args, {table.name});
}

// An empty `where` deletes every row of the table.
int Executor::remove(const TableInfo& table, const SqlExpr& where) {
    QString sql = QStringLiteral("DELETE FROM ") + Col(table.name).quoted();
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    return execute(sql, where.args, {table.name});
}

int Executor::execute(const QString& sql, const QList<SqlValue>& args, const QSet<QString>& writes) {
    auto* statement = prepare(sql);
    bindAll(statement, args);
    const int changed = runToEnd(statement);
    // A write that changed no row reports no table, so an update or remove without a match wakes
    // no watcher.
    if (changed > 0) {
        for (const auto& table : writes)
            noteWrite(table);
    }
    return changed;
}

} // namespace verallo
