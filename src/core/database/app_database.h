#pragma once

#include "core/async/shared_future.h"
#include "core/database/executor.h"
#include "core/database/records.h"
#include "core/database/schema.h"
#include "core/database/stream.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class DatabaseWorker;

// Writes collected on the UI thread and run later as one transaction. A change set the table refuses fails
// the whole batch: nothing of it is written.
class Batch {
public:
    template <typename T>
    void insert(const T&, const typename T::Changes& changes, InsertMode mode = InsertMode::Plain) {
        add(T::info(), T::toColumns(changes), mode);
    }
    template <typename T> void insertOnConflictUpdate(const T& table, const typename T::Changes& changes) {
        insert(table, changes, InsertMode::UpdateOnConflict);
    }
    template <typename T> void update(const T&, const SqlExpr& where, const typename T::Changes& changes) {
        addUpdate(T::info(), where, T::toColumns(changes));
    }
    template <typename T> void deleteWhere(const T&, const SqlExpr& where) { addDelete(T::info(), where); }

    bool isEmpty() const { return m_steps.empty(); }
    // Room for `steps` more writes, for callers that know how many they will add.
    void reserve(size_t steps) { m_steps.reserve(m_steps.size() + steps); }
    void run(Executor& executor) const;

private:
    void add(const TableInfo& table, ColumnValues values, InsertMode mode);
    void addUpdate(const TableInfo& table, SqlExpr where, ColumnValues values);
    void addDelete(const TableInfo& table, SqlExpr where);

    enum class Kind { Insert, Update, Delete };
    struct Step {
        Kind kind;
        const TableInfo* table;
        ColumnValues values;
        SqlExpr where;
        InsertMode mode = InsertMode::Plain;
    };
    std::vector<Step> m_steps;
};

// The application's local database. One worker thread owns the SQLite connection; every call here is made on
// the UI thread, sends its statement to the worker and completes (on the UI thread) with the reply. Watched
// queries re-run after each commit that touched a table they read; commits in one event-loop turn coalesce.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    // `filePath` empty: "verallo.sqlite" in the documents folder. Nothing is opened until the first
    // statement.
    explicit AppDatabase(QString filePath = {}, QObject* parent = nullptr);
    ~AppDatabase() override;

    static constexpr int schemaVersion = verallo::schemaVersion;

    const LocalProducts localProducts{this};
    const OutboxOps outboxOps{this};
    const CachedRates cachedRates{this};
    const KeyValues keyValues{this};

    // Waits for the statements already sent, then closes the connection and stops the worker.
    QCoro::Task<> close();
    // How long a statement waits for another connection's lock (kBusyTimeoutMs unless changed).
    QCoro::Task<> setBusyTimeout(int ms) {
        return run<void>([ms](Executor& ex) { ex.setBusyTimeout(ms); });
    }

    // ---- The layer's statements (also used directly by other features on these tables).

    // Runs `job` on the worker, its commits of `durability`. Writes it commits notify the watchers of their
    // tables.
    template <typename R>
    QCoro::Task<R> run(std::function<R(Executor&)> job, Durability durability = Durability::Durable) {
        if (durability != Durability::Durable)
            job = [job = std::move(job), durability](Executor& ex) -> R {
                return ex.committed(durability, job);
            };
        Promise<R> promise;
        post<R>(std::move(job),
                [promise](std::optional<detail::Stored<R>>& value, std::exception_ptr error) mutable {
                    if (error)
                        promise.fail(error);
                    else if constexpr (std::is_void_v<R>)
                        promise.complete();
                    else
                        promise.complete(std::move(*value));
                });
        return promise.future().task();
    }

    // Runs `body` on the worker inside one transaction; an exception rolls everything back and reaches the
    // caller.
    template <typename R>
    QCoro::Task<R> transaction(std::function<R(Executor&)> body,
                               Durability durability = Durability::Durable) {
        return run<R>([body = std::move(body)](Executor& ex) -> R { return ex.transaction(body); },
                      durability);
    }

    template <typename T> QCoro::Task<QList<typename T::Record>> select(const T& table, Query query = {}) {
        return run<QList<typename T::Record>>(
            [table, query](Executor& ex) { return ex.select(table, query); });
    }

    template <typename T>
    QCoro::Task<std::optional<typename T::Record>> getSingleOrNull(const T& table, Query query) {
        return run<std::optional<typename T::Record>>(
            [table, query](Executor& ex) { return ex.single(table, query); });
    }

    template <typename T>
    QCoro::Task<qint64> insert(const T&, const typename T::Changes& changes,
                               InsertMode mode = InsertMode::Plain) {
        return run<qint64>([values = T::toColumns(changes), mode](Executor& ex) {
            return ex.insert(T::info(), values, mode);
        });
    }

    template <typename T>
    QCoro::Task<qint64> insertOnConflictUpdate(const T& table, const typename T::Changes& changes) {
        return insert(table, changes, InsertMode::UpdateOnConflict);
    }

    // Writes the present columns of `changes` into the rows matching `where`; gives the number changed.
    template <typename T>
    QCoro::Task<int> update(const T&, SqlExpr where, const typename T::Changes& changes) {
        return run<int>([where, values = T::toColumns(changes)](Executor& ex) {
            return ex.update(T::info(), where, values);
        });
    }

    template <typename T> QCoro::Task<int> deleteWhere(const T&, SqlExpr where) {
        return run<int>([where](Executor& ex) { return ex.remove(T::info(), where); });
    }

    // Builds a batch on the UI thread and runs it as one transaction with one notification.
    QCoro::Task<> batch(const std::function<void(Batch&)>& build,
                        Durability durability = Durability::Durable);

    // A select written in code, with its values bound; `readsFrom` is only needed to watch it.
    QCoro::Task<QList<SqlRow>> customSelect(QString sql, QList<SqlValue> args = {});

    // Re-runs `query` on the worker when listened to and after every commit touching `readsFrom`. Runs of one
    // listening never overlap: a change during a run asks for one more run after it.
    template <typename R> Stream<R> watchJob(QSet<QString> readsFrom, std::function<R(Executor&)> query) {
        QPointer<AppDatabase> self(this);
        return Stream<R>([self, readsFrom, query](typename Stream<R>::DataFn onData,
                                                  typename Stream<R>::ErrorFn onError) -> CancelHandle {
            if (!self)
                return {};
            return self->startWatch(
                readsFrom, std::make_shared<Watcher<R>>(query, std::move(onData), std::move(onError)));
        });
    }

    template <typename T> Stream<QList<typename T::Record>> watch(const T& table, Query query = {}) {
        return watchJob<QList<typename T::Record>>(
            {T::info().name}, [table, query](Executor& ex) { return ex.select(table, query); });
    }

    template <typename T>
    Stream<std::optional<typename T::Record>> watchSingleOrNull(const T& table, Query query) {
        return watchJob<std::optional<typename T::Record>>(
            {T::info().name}, [table, query](Executor& ex) { return ex.single(table, query); });
    }

    Stream<QList<SqlRow>> watchCustom(QString sql, QList<SqlValue> args, QSet<QString> readsFrom);

    // ---- Key-value store.

    QCoro::Task<std::optional<QString>> getValue(const QString& key);
    QCoro::Task<> setValue(const QString& key, const QString& value,
                           Durability durability = Durability::Durable);
    // Removes every key matching `pattern` (SQL LIKE: ASCII case is ignored, "%" matches any run and "_" any
    // one character); the number removed.
    QCoro::Task<int> deleteValuesLike(QString pattern);
    // Removes every key that begins with `prefix`, character for character; the number removed.
    QCoro::Task<int> deleteValuesWithPrefix(QString prefix);
    // Removes every offline-cache copy ("cache:%", LIKE semantics).
    QCoro::Task<int> clearCaches();
    // Empties all four tables in one transaction.
    QCoro::Task<> wipeAll();
    Stream<std::optional<KeyValue>> watchValue(const QString& key);

    // ---- Outbox.

    // Durable when it completes: the row is committed. A duplicate id fails with the primary-key conflict.
    QCoro::Task<qint64> enqueue(const OutboxOpChanges& op);
    // Writes the present columns; `updated_at` always becomes the current time.
    QCoro::Task<int> updateOp(const QString& id, const OutboxOpChanges& changes);
    // pending -> syncing; true when this caller got the row.
    QCoro::Task<bool> claimOp(const QString& id);
    // Pending rows due at `before` (no next attempt, or one at or before it), oldest first.
    QCoro::Task<QList<OutboxOp>> dueOps(const QDateTime& before);
    Stream<QList<OutboxOp>> watchUnsynced(const QString& businessId, const QString& userId);
    // syncing -> pending, nothing else touched; the rows of `except` (being sent right now) stay.
    QCoro::Task<int> recoverInterrupted(const QList<QString>& except = {});
    // Deletes synced rows older than 7 days and failed rows older than 30 days.
    QCoro::Task<> purgeOldOps();
    // Pending again and due at once, with `payload` as its new payload when given (a recovery the user
    // chose), only while the row is still `seen` (the status the user chose it in: a row sent or on the wire
    // since must not go again); the number of rows changed.
    QCoro::Task<int> requeueOp(const QString& id, OutboxStatus seen,
                               std::optional<QString> payload = std::nullopt);
    // The one update form of the table: present columns written into the rows matching `where`. An empty
    // change set runs nothing and gives 0.
    QCoro::Task<int> updateOpsWhere(SqlExpr where, const OutboxOpChanges& changes);

    QCoro::Task<std::optional<OutboxOp>> findOp(const QString& id);
    // Whether a row of the same business and user queued before `op` is still unsent (pending, being sent
    // or in conflict).
    QCoro::Task<bool> hasUnsentBefore(const OutboxOp& op);
    // A row that certainly never reached the server (pending and never tried, or refused in conflict) ->
    // failed with `lastError`; 1 when the operation was withdrawn, 0 when it may be on the server.
    QCoro::Task<int> failUnsentOp(const QString& id, const QString& lastError);
    QCoro::Task<int> deleteOpsOfBusiness(const QString& businessId);

    // How the schema was brought up to date when the file opened (tests and diagnostics).
    QCoro::Task<std::optional<MigrationOutcome>> migrationOutcome();

private:
    struct WatcherBase {
        virtual ~WatcherBase() = default;
        virtual void start(AppDatabase& db, const std::shared_ptr<WatcherBase>& self) = 0;
        QSet<QString> tables;
        bool running = false;
        bool dirty = false;
        bool active = true;
    };

    template <typename R> struct Watcher : WatcherBase {
        Watcher(std::function<R(Executor&)> q, typename Stream<R>::DataFn d, typename Stream<R>::ErrorFn e)
            : query(std::move(q)), onData(std::move(d)), onError(std::move(e)) {}

        void start(AppDatabase& db, const std::shared_ptr<WatcherBase>& self) override {
            running = true;
            dirty = false;
            std::weak_ptr<WatcherBase> weak = self;
            QPointer<AppDatabase> dbGuard(&db);
            db.post<R>(query,
                       [weak, dbGuard](std::optional<detail::Stored<R>>& value, std::exception_ptr error) {
                           auto strong = weak.lock();
                           if (!strong)
                               return;
                           auto& me = static_cast<Watcher&>(*strong);
                           me.running = false;
                           if (!me.active)
                               return;
                           if (error) {
                               if (me.onError)
                                   me.onError(error);
                           } else if (me.onData) {
                               me.onData(*value);
                           }
                           if (me.active && me.dirty && dbGuard)
                               dbGuard->scheduleFlush();
                       });
        }

        std::function<R(Executor&)> query;
        typename Stream<R>::DataFn onData;
        typename Stream<R>::ErrorFn onError;
    };

    template <typename R>
    void post(std::function<R(Executor&)> job,
              std::function<void(std::optional<detail::Stored<R>>&, std::exception_ptr)> done) {
        auto value = std::make_shared<std::optional<detail::Stored<R>>>();
        dispatch(
            [job = std::move(job), value](Executor& ex) {
                if constexpr (std::is_void_v<R>) {
                    job(ex);
                    value->emplace();
                } else {
                    value->emplace(job(ex));
                }
            },
            [value, done = std::move(done)](std::exception_ptr error) { done(*value, error); });
    }

    template <typename R> static QCoro::Task<R> failed(std::exception_ptr error) {
        if (error)
            std::rethrow_exception(error);
        if constexpr (std::is_void_v<R>)
            co_return;
        else
            co_return R();
    }

    void dispatch(std::function<void(Executor&)> work, std::function<void(std::exception_ptr)> reply);
    CancelHandle startWatch(const QSet<QString>& tables, std::shared_ptr<WatcherBase> watcher);
    void tablesChanged(const QSet<QString>& tables);
    void scheduleFlush();
    void flush();

    QThread m_thread;
    DatabaseWorker* m_worker = nullptr;
    std::vector<std::weak_ptr<WatcherBase>> m_watchers;
    bool m_flushScheduled = false;
    bool m_closed = false;
};

} // namespace verallo
