#pragma once

#include "core/database/sql.h"

#include <QSet>
#include <QString>
#include <QStringEncoder>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

struct sqlite3_stmt;

namespace SQLite {
class Database;
} // namespace SQLite

namespace verallo {

// How a write's commit meets the disk. Durable: on the disk when the call completes (what the user did and
// must find again). Light: kept through a crash of the program, but a power cut may take it back, with the
// light commits after the last durable one (never a part of one, never a later one without the earlier ones:
// the next durable commit makes them all durable). For what is worked out or sent again: the product mirror,
// caches, the sync's own marks.
enum class Durability { Durable, Light };

enum class InsertMode {
    Plain,           // a primary-key conflict fails the statement
    UpdateOnConflict // on a primary-key conflict, the present columns overwrite the existing row
};

// The statements of the database layer, run synchronously against the connection. Lives on the database
// worker thread; everything the UI side asks for ends up here. Prepared statements are kept and reused.
class Executor {
public:
    explicit Executor(SQLite::Database& db);
    ~Executor();

    QList<SqlRow> select(const TableInfo& table, const Query& query);
    // `sql` is text written in code; values travel in `args` only.
    QList<SqlRow> customSelect(const QString& sql, const QList<SqlValue>& args = {});
    // Returns the new row's row id. Validates first: every insert of the layer, whatever its road, is checked
    // here and only here.
    qint64 insert(const TableInfo& table, const ColumnValues& values, InsertMode mode = InsertMode::Plain);
    // Returns the number of rows changed. Validates first; an empty change set runs nothing and gives 0.
    int update(const TableInfo& table, const SqlExpr& where, const ColumnValues& values);
    int remove(const TableInfo& table, const SqlExpr& where);
    // A custom write; `writes` names the tables it changes so that their watchers hear of it.
    int execute(const QString& sql, const QList<SqlValue>& args, const QSet<QString>& writes);

    // Typed forms over a table description. A table that skips unreadable rows leaves them out of a select
    // (each reported in the log) instead of failing it.
    template <typename T> QList<typename T::Record> select(const T&, const Query& query = {}) {
        QList<typename T::Record> records;
        const auto rows = select(T::info(), query);
        records.reserve(rows.size());
        for (const auto& row : rows) {
            if constexpr (T::kSkipsUnreadableRows) {
                try {
                    records.push_back(T::map(row));
                } catch (const DataReadException&) {
                    reportSkippedRow(T::info(), row, std::current_exception());
                }
            } else {
                records.push_back(T::map(row));
            }
        }
        return records;
    }
    // The one matching row, or none; more than one matching row is an error.
    template <typename T> std::optional<typename T::Record> single(const T& table, Query query) {
        query.limit = 2;
        auto records = select(table, query);
        if (records.size() > 1)
            throw StateError(QStringLiteral("Too many elements: expected one row of %1").arg(T::info().name));
        if (records.isEmpty())
            return std::nullopt;
        return records.front();
    }
    template <typename T>
    qint64 insert(const T&, const typename T::Changes& changes, InsertMode mode = InsertMode::Plain) {
        return insert(T::info(), T::toColumns(changes), mode);
    }
    template <typename T> int update(const T&, const SqlExpr& where, const typename T::Changes& changes) {
        return update(T::info(), where, T::toColumns(changes));
    }
    template <typename T> int remove(const T&, const SqlExpr& where) { return remove(T::info(), where); }

    bool inTransaction() const { return m_depth > 0; }
    // How long a statement waits for another connection's lock before it fails with "database is locked".
    void setBusyTimeout(int ms);
    // Runs `body` in a transaction (joins the current one when already inside). Rolls back on an exception.
    template <typename Fn> auto transaction(Fn&& body) -> std::invoke_result_t<Fn, Executor&> {
        if (m_depth > 0)
            return body(*this);
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Fn, Executor&>>) {
                body(*this);
                commit();
            } else {
                auto result = body(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs `body` with the commits of `durability`; inside a transaction it joins the transaction's own.
    template <typename Fn>
    auto committed(Durability durability, Fn&& body) -> std::invoke_result_t<Fn, Executor&> {
        if (durability == Durability::Durable || m_depth > 0)
            return body(*this);
        setDiskWait(false);
        struct Restore {
            Executor& ex;
            ~Restore() { ex.setDiskWait(true); }
        } restore{*this};
        return body(*this);
    }

    // Tables changed by writes that have committed since the last call.
    QSet<QString> takeCommittedWrites();
    // Drops prepared statements (before the connection closes).
    void clearStatements();

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, Finalize>;

    // Whether a commit waits for the disk (synchronous FULL) or only hands its pages to the system (NORMAL:
    // under WAL a crash of the program loses nothing, a power cut the last light commits).
    void setDiskWait(bool wait) noexcept;
    sqlite3_stmt* prepare(const QString& sql);
    void bindAll(sqlite3_stmt* statement, const QList<SqlValue>& args);
    void bindOne(sqlite3_stmt* statement, int index, const SqlValue& value);
    static QString insertSql(const TableInfo& table, const ColumnValues& values, InsertMode mode);

    struct InsertKey {
        const TableInfo* table;
        quint64 columns;
        InsertMode mode;
        bool operator==(const InsertKey& other) const = default;
    };
    struct InsertKeyHash {
        size_t operator()(const InsertKey& key) const {
            return std::hash<const void*>()(key.table) ^
                   std::hash<quint64>()(key.columns * 2 + int(key.mode));
        }
    };
    static void reportSkippedRow(const TableInfo& table, const SqlRow& row, const std::exception_ptr& error);
    QList<SqlRow> readAll(sqlite3_stmt* statement);
    // Steps a write to its end; the number of rows it changed.
    int runToEnd(sqlite3_stmt* statement);
    [[noreturn]] void fail(int code);
    [[noreturn]] void failAfterStep(sqlite3_stmt* statement, int code);
    void noteWrite(const QString& table);
    void begin();
    void commit();
    void rollback();

    SQLite::Database& m_db;
    std::unordered_map<std::string, StatementPtr> m_statements;
    // Points into m_statements; cleared with it.
    std::unordered_map<InsertKey, sqlite3_stmt*, InsertKeyHash> m_insertStatements;
    int m_depth = 0;
    QSet<QString> m_pendingWrites;
    QSet<QString> m_committedWrites;
    // Reused by every text binding.
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    std::string m_textBuffer;
};

} // namespace verallo
