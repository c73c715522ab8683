#include "core/sync/sync_service.h"

#include "core/async/fire_and_forget.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_hub.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"

#include <map>

namespace verallo {

namespace {

// A forced pass takes every pending row, whatever its next attempt time.
QDateTime farFuture() {
    return QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
}

// "message details", trimmed; nothing after the space without details.
QString errorTextOf(const PostgrestException& error) {
    QString details;
    if (error.details() && !error.details()->is_null())
        details = jsonText(*error.details());
    return (error.message() + QLatin1Char(' ') + details).trimmed();
}

} // namespace

// ---------------------------------------------------------------- flag

void ObservableFlag::set(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    const auto listeners = *m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(value);
}

CancelHandle ObservableFlag::listen(std::function<void(bool)> listener) {
    const int id = m_next++;
    (*m_listeners)[id] = std::move(listener);
    std::weak_ptr<std::map<int, std::function<void(bool)>>> weak = m_listeners;
    return CancelHandle([weak, id] {
        if (auto listeners = weak.lock())
            listeners->erase(id);
    });
}

ObservableFlag& syncOffline() {
    static ObservableFlag flag;
    return flag;
}

// ---------------------------------------------------------------- service

SyncService::SyncService(AppDatabase& db, BackendClient& client, std::shared_ptr<LifecycleSource> lifecycle,
                         const OutboxKindRegistry& kinds)
    : m_db(db), m_client(client), m_lifecycle(std::move(lifecycle)), m_kinds(kinds) {
    if (!m_lifecycle)
        m_lifecycle = std::make_shared<LifecycleSource>();
    m_realtimeEvents = [&client](const QString& businessId,
                                 std::function<void(const QString&)> onEvent) -> CancelHandle {
        return client.realtime().listen(businessId,
                                        [onEvent](const RealtimeEvent& event) { onEvent(event.type); });
    };
}

SyncService::~SyncService() {
    dispose();
    m_alive.end();
}

void SyncService::dispose() {
    m_periodic.cancel();
    m_realtime.cancel();
    for (auto& [name, throttle] : m_throttles)
        throttle->cancel();
}

QCoro::Task<> SyncService::start(QString businessId) {
    if (businessId == m_business && m_periodic.isSet()) {
        // Already syncing this business: a repeated start must not reset rows in flight nor rebuild the room.
        run(businessId);
        co_return;
    }
    m_business = businessId;
    m_periodic = appClock().periodic(kPeriod, [this] { tick(); });
    m_realtime.cancel();
    m_throttles.clear();
    for (const SyncRefresh& refresh : m_kinds.refreshes()) {
        if (refresh.realtimeEvent.isEmpty())
            continue;
        m_throttles[refresh.name] = std::make_unique<RefreshThrottle>([this, name = refresh.name] {
            fireAndForget(this->refresh(name, m_business), lcSync(), "a realtime refresh");
        });
    }
    if (m_realtimeEvents && !m_throttles.empty())
        m_realtime = m_realtimeEvents(businessId, [this](const QString& type) { onRealtimeEvent(type); });

    const auto alive = m_alive.watch();
    // A row is "syncing" while a pass sends it; only when none runs is such a row a leftover of an ended
    // process.
    if (!m_pass)
        co_await m_db.recoverInterrupted();
    if (alive.expired())
        co_return;
    fireAndForget(m_db.purgeOldOps(), lcSync(), "purging old outbox rows");
    run(businessId);
}

void SyncService::tick() {
    if (m_lifecycle->activeOrUnknown() && !m_business.isEmpty())
        run(m_business);
}

void SyncService::onRealtimeEvent(const QString& type) {
    for (const SyncRefresh& refresh : m_kinds.refreshes()) {
        if (refresh.realtimeEvent != type)
            continue;
        auto throttle = m_throttles.find(refresh.name);
        if (throttle != m_throttles.end())
            throttle->second->onEvent();
    }
}

SharedFuture<SyncReport> SyncService::run(QString businessId, bool force) {
    if (m_pass) {
        if (!force)
            return *m_pass;
        // The pass in flight read its rows before this caller queued its own: one more pass follows.
        if (!m_rerun)
            m_rerun.emplace();
        m_rerunBusiness = businessId;
        return m_rerun->future();
    }
    return startPass(businessId, force);
}

SharedFuture<SyncReport> SyncService::startPass(const QString& businessId, bool force) {
    auto future = SharedFuture<SyncReport>::start(pass(businessId, force));
    m_pass = future;
    const auto alive = m_alive.watch();
    future.onComplete([this, alive, future] {
        if (alive.expired())
            return;
        if (m_pass && m_pass->sameAs(future))
            m_pass.reset();
        if (m_rerun) {
            Promise<SyncReport> waiting = *m_rerun;
            m_rerun.reset();
            waiting.follow(startPass(m_rerunBusiness, true));
        }
    });
    return future;
}

QCoro::Task<SyncReport> SyncService::pass(QString businessId, bool force) {
    const auto alive = m_alive.watch();
    SyncReport report;
    const auto& session = m_client.auth().currentSession();
    const QString userId = session ? session->user.id : QString();

    const QList<OutboxOp> due = co_await m_db.dueOps(force ? farFuture() : appClock().now());
    QList<OutboxOp> mine;
    for (const OutboxOp& op : due)
        if (!userId.isEmpty() && op.businessId == businessId && op.userId == userId)
            mine.append(op);

    bool claimed = false;
    std::optional<std::pair<QString, OutboxOpChanges>> unwritten;
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (alive.expired())
            co_return report;
        const std::optional<QString> nextId =
            i + 1 < mine.size() ? std::optional<QString>(mine[i + 1].id) : std::nullopt;
        std::optional<SharedFuture<bool>> step;
        Pipeline pipeline;
        pipeline.onSending = [this, &step, &unwritten, nextId] {
            if (step)
                return;
            step = SharedFuture<bool>::start(storeAndClaim(std::move(unwritten), nextId));
            unwritten.reset();
        };
        const Sent outcome = co_await send(mine[i], claimed, &pipeline);
        if (alive.expired())
            co_return report;
        if (step) {
            claimed = co_await *step;
        } else {
            // No request went out for this row: the answer before it is stored now.
            claimed = false;
            if (unwritten)
                co_await storeAndClaim(std::move(unwritten), std::nullopt);
            unwritten.reset();
        }
        if (pipeline.success)
            unwritten = std::make_pair(mine[i].id, *pipeline.success);
        switch (outcome) {
        case Sent::synced:
            ++report.synced;
            break;
        case Sent::conflict:
            ++report.conflicts;
            break;
        case Sent::failed:
            break;
        case Sent::retry:
            if (claimed) {
                // Claimed ahead but not sent: back to the queue as it was.
                OutboxOpChanges back;
                back.status = OutboxStatus::Pending;
                co_await m_db.updateOpsWhere(
                    Col(QStringLiteral("id")).eq(sqlText(*nextId)) &&
                        Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Syncing))),
                    back);
            }
            syncOffline().set(true);
            report.offline = true;
            co_return report;
        }
    }
    if (unwritten)
        co_await storeAndClaim(std::move(unwritten), std::nullopt);

    bool refreshed = true;
    try {
        // A copy: a refresh may register nothing, but the list must not move under the loop either way.
        const std::vector<SyncRefresh> refreshes = m_kinds.refreshes();
        for (const SyncRefresh& refresh : refreshes) {
            co_await refresh.run(context(), businessId);
            if (alive.expired())
                co_return report;
        }
    } catch (...) {
        qCInfo(lcSync).noquote() << "refresh after the pass failed:"
                                 << errorLogText(std::current_exception());
        refreshed = false;
    }
    if (alive.expired())
        co_return report;
    if (!refreshed) {
        syncOffline().set(true);
        report.offline = true;
        co_return report;
    }
    syncOffline().set(false);
    co_await kv::lastSyncOk.write(m_db, appClock().now().toLocalTime().toString(Qt::ISODateWithMs));
    co_return report;
}

QCoro::Task<SyncService::Sent> SyncService::send(OutboxOp op, bool claimed, Pipeline* pipeline) {
    const auto alive = m_alive.watch();
    if (!claimed && !co_await m_db.claimOp(op.id))
        co_return Sent::failed;

    // The kind column comes from a local file: only the registered kinds reach the server.
    const OutboxKind* kind = m_kinds.find(op.kind);
    if (!kind)
        co_return co_await fail(op, SyncOutcome::failed,
                                outboxCode::unknownKind + QLatin1Char(' ') + op.kind);

    std::exception_ptr error;
    Json answer;
    try {
        Json payload = outboxPayload(op.payload);
        if (kind->prepare)
            kind->prepare(op, payload);
        // The payload goes to the request whole; the rare refusal that needs it again reads the row again.
        auto call = m_client.rpc(kind->procedure, std::move(payload)).timeout(kSyncCallLimit);
        if (pipeline && pipeline->onSending)
            pipeline->onSending();
        answer = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (alive.expired())
        co_return Sent::retry;

    if (!error) {
        if (kind->onAnswer) {
            try {
                co_await kind->onAnswer(context(), op, answer);
            } catch (...) {
                // The server has the operation: what the answer would have added locally comes with the
                // next refresh, so the row is still synced.
                qCWarning(lcSync).noquote()
                    << op.kind << "answer not applied:" << errorLogText(std::current_exception());
            }
            if (alive.expired())
                co_return Sent::retry;
        }
        OutboxOpChanges done;
        done.status = OutboxStatus::Synced;
        done.lastError = Value<QString>::null();
        done.result = answer.is_null() ? QStringLiteral("null") : qstr(answer.dump());
        if (pipeline) {
            pipeline->success = done;
            co_return Sent::synced;
        }
        co_await m_db.updateOp(op.id, done);
        co_return Sent::synced;
    }

    std::optional<PostgrestException> refused;
    QString errorText;
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& e) {
        refused = e;
    } catch (...) {
        errorText = verallo::errorText(std::current_exception());
    }
    if (!refused)
        co_return co_await fail(op, SyncOutcome::retry, errorText);

    if (kind->mend) {
        Json sent = outboxPayload(op.payload);
        if (kind->prepare)
            kind->prepare(op, sent);
        if (std::optional<Json> mended = kind->mend(*refused, sent)) {
            OutboxOpChanges rewritten;
            rewritten.payload = qstr(mended->dump());
            co_await m_db.updateOp(op.id, rewritten);
            const auto again = co_await m_db.findOp(op.id);
            if (!again)
                co_return Sent::failed;
            co_return co_await send(*again, true, pipeline);
        }
    }
    co_return co_await fail(op, classify(refused->message(), refused->code().value_or(QString())),
                            errorTextOf(*refused));
}

QCoro::Task<bool> SyncService::storeAndClaim(std::optional<std::pair<QString, OutboxOpChanges>> answered,
                                             std::optional<QString> next) {
    if (!answered && !next)
        co_return false;
    const QDateTime now = appClock().now();
    co_return co_await m_db.transaction<bool>([answered, next, now](Executor& ex) {
        const Col id(QStringLiteral("id"));
        if (answered)
            ex.update(OutboxOps(), id.eq(sqlText(answered->first)), answered->second.withUpdatedAt(now));
        if (!next)
            return false;
        OutboxOpChanges claim;
        claim.status = OutboxStatus::Syncing;
        claim.updatedAt = now;
        return ex.update(
                   OutboxOps(),
                   id.eq(sqlText(*next)) &&
                       Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Pending))),
                   claim) > 0;
    });
}

QCoro::Task<SyncService::Sent> SyncService::fail(OutboxOp op, SyncOutcome outcome, QString error) {
    if (outcome != SyncOutcome::retry) {
        if (const OutboxKind* kind = m_kinds.find(op.kind); kind && kind->onRefused)
            co_await kind->onRefused(context(), op);
    }
    const qint64 attempts = op.attempts + 1;
    OutboxOpChanges changes;
    changes.attempts = attempts;
    changes.lastError = error;
    switch (outcome) {
    case SyncOutcome::conflict:
        changes.status = OutboxStatus::Conflict;
        changes.nextAttemptAt = Value<QDateTime>::null();
        break;
    case SyncOutcome::failed:
        changes.status = OutboxStatus::Failed;
        changes.nextAttemptAt = Value<QDateTime>::null();
        break;
    case SyncOutcome::retry:
        changes.status = OutboxStatus::Pending;
        changes.nextAttemptAt = appClock().now().addSecs(backoff(static_cast<int>(attempts)).count());
        break;
    }
    co_await m_db.updateOp(op.id, changes);
    switch (outcome) {
    case SyncOutcome::conflict:
        co_return Sent::conflict;
    case SyncOutcome::retry:
        co_return Sent::retry;
    case SyncOutcome::failed:
        break;
    }
    co_return Sent::failed;
}

// ---------------------------------------------------------------- user actions

QCoro::Task<int> SyncService::discard(QString opId) {
    return m_db.failUnsentOp(opId, kDiscardedReason);
}

QCoro::Task<> SyncService::forceWithNegativeStock(OutboxOp op, bool isAdmin) {
    if (!isAdmin)
        throw StateError(outboxCode::adminRequired);
    Json payload = outboxPayload(op.payload);
    payload["p_allow_negative"] = true;
    co_await m_db.requeueOp(op.id, qstr(payload.dump()));
}

QCoro::Task<> SyncService::retryNow(QString opId) {
    co_await m_db.requeueOp(opId);
}

QCoro::Task<> SyncService::refresh(QString name, QString businessId) {
    const SyncRefresh* found = m_kinds.findRefresh(name);
    if (!found)
        throw StateError(QStringLiteral("UNKNOWN_REFRESH"));
    // A copy: the registry may change while the refresh runs.
    const SyncRefresh refresh = *found;
    co_await refresh.run(context(), businessId);
}

} // namespace verallo
