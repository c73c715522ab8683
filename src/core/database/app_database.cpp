/*
 * Carries statements from the UI thread to the worker thread and their replies back, and re-runs
 * watched queries after commits. Plain statements and watched queries alike pass through dispatch,
 * which queues the work on the worker and the reply on the application object. A reply that brings
 * names of written tables marks the matching watchers dirty, and one queued flush starts them
 * again. The watcher list and the flags belong to the UI thread and have no lock.
 */
#include "core/database/app_database.h"

#include "core/database/database_worker.h"

#include <SQLiteCpp/Exception.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

namespace verallo {

// The step keeps only a pointer to the table description, which must therefore outlive the batch:
// it is read later, on the worker thread.
void Batch::add(const TableInfo& table, ColumnValues values, InsertMode mode) {
    m_steps.push_back({Kind::Insert, &table, std::move(values), {}, mode});
}

void Batch::addUpdate(const TableInfo& table, SqlExpr where, ColumnValues values) {
    m_steps.push_back({Kind::Update, &table, std::move(values), std::move(where)});
}

void Batch::addDelete(const TableInfo& table, SqlExpr where) {
    m_steps.push_back({Kind::Delete, &table, {}, std::move(where)});
}

// Steps run in the order they were added, so a delete followed by inserts into the same table
// refills it.
void Batch::run(Executor& executor) const {
    executor.transaction([this](Executor& ex) {
        for (const auto& step : m_steps) {
            switch (step.kind) {
            case Kind::Insert:
                ex.insert(*step.table, step.values, step.mode);
                break;
            case Kind::Update:
                ex.update(*step.table, step.where, step.values);
                break;
            case Kind::Delete:
                ex.remove(*step.table, step.where);
                break;
            }
        }
    });
}

AppDatabase::AppDatabase(QString filePath, QObject* parent) : QObject(parent) {
    m_thread.setObjectName(QStringLiteral("verallo-database"));
    // Created without a parent, because moveToThread refuses an object that has one. The
    // connection below has it deleted in its own thread as that thread ends.
    m_worker = new DatabaseWorker(std::move(filePath));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AppDatabase::~AppDatabase() {
    // After close() the thread no longer runs, and a blocking call to it would wait forever.
    if (m_thread.isRunning()) {
        // Every statement already queued runs to its end first (the worker takes requests in order), so its
        // waiter still gets its reply, delivered through the application object.
        QMetaObject::invokeMethod(
            m_worker, [] {}, Qt::BlockingQueuedConnection);
        m_thread.quit();
        // Destroying a QThread that is still running aborts the program, so the end is waited for.
        m_thread.wait();
    }
}

QCoro::Task<> AppDatabase::close() {
    if (m_closed)
        co_return;
    // Set before the wait, so that statements sent from now on are refused while earlier ones
    // still finish. A second call returns at once, without waiting for the first.
    m_closed = true;
    // Queued behind every statement already sent, since the worker takes requests in order.
    Promise<void> closed;
    QPointer<AppDatabase> self(this);
    DatabaseWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, closed]() mutable {
            worker->close();
            // Through the application object: the database may be destroyed before this runs, and its
            // closer must still resume (else its frame is never freed).
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [closed]() mutable { closed.complete(); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    co_await closed.future();
    // Destroyed during the wait: the destructor has stopped the thread itself, and the members are
    // gone.
    if (!self)
        co_return;
    m_thread.quit();
    m_thread.wait();
}

void AppDatabase::dispatch(std::function<void(Executor&)> work,
                           std::function<void(std::exception_ptr)> reply) {
    // Even a refusal is queued, so reply does not run inside dispatch and the caller meets the
    // same order as with a real statement.
    if (m_closed || !m_thread.isRunning()) {
        auto error = std::make_exception_ptr(StateError(QStringLiteral("DATABASE_CLOSED")));
        // Like every reply, through the application object: the waiter is answered even when this database is
        // gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [reply = std::move(reply), error] { reply(error); },
            Qt::QueuedConnection);
        return;
    }
    QPointer<AppDatabase> self(this);
    DatabaseWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [self, worker, work = std::move(work), reply = std::move(reply)] {
            std::exception_ptr error;
            QSet<QString> written;
            try {
                // Outside the inner try: opening the file can fail here, and then there is no
                // executor to ask for writes.
                Executor& ex = worker->executor();
                try {
                    work(ex);
                } catch (...) {
                    // A job may commit one transaction and fail in a later statement. The watchers
                    // must still hear of what was committed, so the names are collected before the
                    // error goes on.
                    written = ex.takeCommittedWrites();
                    throw;
                }
                written = ex.takeCommittedWrites();
            } catch (const SQLite::Exception& e) {
                // Both codes are kept because the plain one is too coarse: a duplicate primary key
                // is 19 (constraint) with the extended code 1555.
                error = std::make_exception_ptr(DatabaseException(
                    QString::fromUtf8(e.what()), e.getErrorCode(), e.getExtendedErrorCode()));
            } catch (...) {
                error = std::current_exception();
            }
            // Replies go through the application object so that a waiter is answered even when this database
            // is destroyed before the reply runs; `self` is only read on the UI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, written = std::move(written), error, reply] {
                    // Marking comes before the reply, but the re-run is only queued, so the writer
                    // gets its answer first.
                    if (self && !written.isEmpty())
                        self->tablesChanged(written);
                    reply(error);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> AppDatabase::batch(const std::function<void(Batch&)>& build, Durability durability) {
    auto steps = std::make_shared<Batch>();
    try {
        build(*steps);
    } catch (...) {
        // An error from build reaches the caller through the task, like an error from the
        // database, and not as a throw from batch itself.
        return failed<void>(std::current_exception());
    }
    return run<void>([steps](Executor& ex) { steps->run(ex); }, durability);
}

QCoro::Task<QList<SqlRow>> AppDatabase::customSelect(QString sql, QList<SqlValue> args) {
    return run<QList<SqlRow>>([sql, args](Executor& ex) { return ex.customSelect(sql, args); });
}

// The SQL is not searched for table names: a table missing from readsFrom changes without a
// re-run.
Stream<QList<SqlRow>> AppDatabase::watchCustom(QString sql, QList<SqlValue> args, QSet<QString> readsFrom) {
    return watchJob<QList<SqlRow>>(std::move(readsFrom),
                                   [sql, args](Executor& ex) { return ex.customSelect(sql, args); });
}

CancelHandle AppDatabase::startWatch(const QSet<QString>& tables, std::shared_ptr<WatcherBase> watcher) {
    watcher->tables = tables;
    // Ended watchers are swept out only here; the other loops skip them when lock() gives null.
    m_watchers.erase(
        std::remove_if(m_watchers.begin(), m_watchers.end(), [](const auto& w) { return w.expired(); }),
        m_watchers.end());
    m_watchers.push_back(watcher);
    watcher->start(*this, watcher);
    // The handle holds the lasting strong reference, as m_watchers and the pending replies hold
    // weak ones. Clearing active first also silences a run whose watcher is still held elsewhere
    // for the moment.
    return CancelHandle([watcher]() mutable {
        watcher->active = false;
        watcher.reset();
    });
}

void AppDatabase::tablesChanged(const QSet<QString>& tables) {
    bool any = false;
    for (const auto& weak : m_watchers) {
        if (auto watcher = weak.lock(); watcher && watcher->active && watcher->tables.intersects(tables)) {
            // A watcher in the middle of a run is marked too, since its query may have read the
            // tables before this commit.
            watcher->dirty = true;
            any = true;
        }
    }
    if (any)
        scheduleFlush();
}

void AppDatabase::scheduleFlush() {
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &AppDatabase::flush, Qt::QueuedConnection);
}

void AppDatabase::flush() {
    // Cleared before the watchers start, so that a change reported from here on can queue another
    // flush.
    m_flushScheduled = false;
    // Copy first: a watcher's start may add or drop watchers.
    std::vector<std::shared_ptr<WatcherBase>> due;
    for (const auto& weak : m_watchers) {
        // A dirty watcher that is still running stays dirty, and its own reply schedules the next
        // flush: three commits during one run lead to one more run, not three.
        if (auto watcher = weak.lock(); watcher && watcher->active && watcher->dirty && !watcher->running)
            due.push_back(std::move(watcher));
    }
    for (const auto& watcher : due)
        watcher->start(*this, watcher);
}

QCoro::Task<std::optional<MigrationOutcome>> AppDatabase::migrationOutcome() {
    DatabaseWorker* worker = m_worker;
    // Asked through run, so the worker has opened the file, and with it settled the outcome,
    // before the value is read on its own thread.
    return run<std::optional<MigrationOutcome>>([worker](Executor&) { return worker->migrationOutcome(); });
}

} // namespace verallo
