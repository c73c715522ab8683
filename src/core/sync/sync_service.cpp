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
    m_probe.cancel();
    m_realtime.cancel();
    for (auto& [name, throttle] : m_throttles)
        throttle->cancel();
}

QCoro::Task<> SyncService::start(QString businessId) {
    if (businessId == m_business && m_periodic.isSet()) {
        // Already syncing this business: a repeated start must not rebuild the room.
        run(businessId);
        co_return;
    }
    const auto alive = m_alive.watch();
    try {
        co_await recoverOnce();
    } catch (...) {
        // The next pass tries again before it reads the queue.
        qCWarning(lcSync).noquote() << "interrupted rows not recovered:"
                                    << errorLogText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    fireAndForget(m_db.purgeOldOps(), lcSync(), "purging old outbox rows");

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
    run(businessId);
}

QCoro::Task<> SyncService::recoverOnce() {
    if (m_recovered)
        co_return;
    const auto alive = m_alive.watch();
    // A row this service claimed is "syncing" because a pass is sending it, not because a process ended.
    co_await m_db.recoverInterrupted(m_claimed.values());
    if (!alive.expired())
        m_recovered = true;
}

QCoro::Task<> SyncService::putBackUnsettled() {
    if (m_claimed.isEmpty())
        co_return;
    const auto alive = m_alive.watch();
    const QList<QString> ids = m_claimed.values();
    OutboxOpChanges back;
    back.status = OutboxStatus::Pending;
    QList<SqlValue> keys;
    for (const QString& id : ids)
        keys.append(sqlText(id));
    co_await m_db.updateOpsWhere(
        Col(QStringLiteral("id")).isIn(keys) &&
            Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Syncing))),
        back);
    if (alive.expired())
        co_return;
    for (const QString& id : ids)
        m_claimed.remove(id);
}

void SyncService::tick() {
    if (m_lifecycle->activeOrUnknown() && !m_business.isEmpty())
        run(m_business);
}

void SyncService::probeLater() {
    if (m_probe.isSet() || !m_periodic.isSet())
        return;
    const int last = int(std::size(kProbeDelays)) - 1;
    m_probe = appClock().singleShot(kProbeDelays[std::min(m_probes, last)], [this] { probe(); });
    ++m_probes;
}

void SyncService::probe() {
    m_probe = CancelHandle();
    if (m_business.isEmpty())
        return;
    // In the background nothing is sent; coming back to the foreground runs a pass anyway.
    if (!m_lifecycle->activeOrUnknown()) {
        probeLater();
        return;
    }
    const SharedFuture<SyncReport> looked = run(m_business);
    const auto alive = m_alive.watch();
    looked.onComplete([this, alive, looked] {
        if (alive.expired())
            return;
        bool back = false;
        try {
            back = !looked.result().offline;
        } catch (...) {
            // A local failure: the periodic pass tries again.
            qCInfo(lcSync).noquote() << "probe pass failed:" << errorLogText(std::current_exception());
            return;
        }
        if (!back || m_probeForced)
            return;
        // The backend answers again: the whole queue goes now, also what waits out its backoff. Once per
        // loss: rows a server keeps refusing are still left to their backoff.
        m_probeForced = true;
        const SharedFuture<SyncReport> sent = run(m_business, true);
        sent.onComplete([this, alive, sent] {
            if (alive.expired())
                return;
            try {
                if (!sent.result().offline)
                    m_probeForced = false;
            } catch (...) {
                qCInfo(lcSync).noquote()
                    << "pass after the return failed:" << errorLogText(std::current_exception());
            }
        });
    });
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
    // The pass in flight read its rows before a forced caller queued its own: that caller gets one more.
    const auto start = [this, businessId, force] { return pass(businessId, force); };
    return force ? m_passes.runFresh(start) : m_passes.run(start);
}

QCoro::Task<SyncReport> SyncService::pass(QString businessId, bool force) {
    const auto alive = m_alive.watch();
    SyncReport report;
    bool ended = false;
    std::exception_ptr failure;
    try {
        ended = co_await sendRows(businessId, force, report);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return report;
    if (failure) {
        try {
            co_await putBackUnsettled();
        } catch (...) {
            // The database refuses writes for now: the next pass (or start) puts them back first.
            qCWarning(lcSync).noquote()
                << "claimed rows not put back:" << errorLogText(std::current_exception());
        }
        std::rethrow_exception(failure);
    }
    if (ended) {
        if (report.offline && businessId == m_business)
            probeLater();
        co_return report;
    }

    bool refreshed = true;
    try {
        // A copy: a refresh may register nothing, but the list must not move under the loop either way.
        const std::vector<SyncRefresh> refreshes = m_kinds.refreshes();
        for (const SyncRefresh& refresh : refreshes) {
            co_await runRefresh(refresh, businessId);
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
        if (businessId == m_business)
            probeLater();
        co_return report;
    }
    syncOffline().set(false);
    if (businessId == m_business)
        m_probes = 0;
    // Worked out again by the next pass: no wait for the disk.
    co_await kv::lastSyncOk.write(m_db, appClock().now().toLocalTime().toString(Qt::ISODateWithMs),
                                  Durability::Light);
    co_return report;
}

QCoro::Task<bool> SyncService::sendRows(QString businessId, bool force, SyncReport& report) {
    const auto alive = m_alive.watch();
    co_await recoverOnce();
    if (alive.expired())
        co_return true;
    co_await putBackUnsettled();
    if (alive.expired())
        co_return true;

    const auto& session = m_client.auth().currentSession();
    const QString userId = session ? session->user.id : QString();
    const QDateTime now = appClock().now();
    // Every pending row, also those still waiting out their backoff: a timed pass must see them to keep
    // the rows behind them waiting too.
    const QList<OutboxOp> queued = co_await m_db.dueOps(farFuture());
    if (alive.expired())
        co_return true;

    // The answer of the row before, stored with the claim of the next one.
    std::optional<std::pair<QString, OutboxOpChanges>> unwritten;
    for (const OutboxOp& op : queued) {
        if (userId.isEmpty() || op.businessId != businessId || op.userId != userId)
            continue;
        // A later row may need this one on the server first (a cash move its shift, an undo its sale): a
        // row waiting out its backoff holds the queue behind it until a pass may send it again.
        if (!force && op.nextAttemptAt && *op.nextAttemptAt > now)
            break;
        // Claimed only now, just before it goes: until then the user may still withdraw it.
        const bool claimed = co_await storeAndClaim(std::exchange(unwritten, std::nullopt), op.id);
        if (alive.expired())
            co_return true;
        if (!claimed)
            continue;
        std::optional<OutboxOpChanges> success;
        const Sent outcome = co_await send(op, success);
        if (alive.expired())
            co_return true;
        if (success)
            unwritten = std::make_pair(op.id, *success);
        switch (outcome) {
        case Sent::synced:
            ++report.synced;
            break;
        case Sent::conflict:
            ++report.conflicts;
            break;
        case Sent::failed:
        case Sent::waiting:
            break;
        case Sent::retry:
            syncOffline().set(true);
            report.offline = true;
            co_return true;
        }
    }
    if (unwritten)
        co_await storeAndClaim(std::move(unwritten), std::nullopt);
    co_return alive.expired();
}

QCoro::Task<SyncService::Sent> SyncService::send(OutboxOp op, std::optional<OutboxOpChanges>& success) {
    const auto alive = m_alive.watch();
    // The kind column comes from a local file: only the registered kinds reach the server.
    const OutboxKind* found = m_kinds.find(op.kind);
    if (!found)
        co_return co_await fail(op, SyncOutcome::failed,
                                outboxCode::unknownKind + QLatin1Char(' ') + op.kind);
    // A copy: the registry may change while the row is on the wire.
    const OutboxKind kind = *found;

    Json payload;
    QString unreadable;
    try {
        payload = outboxPayload(op.payload);
        if (kind.prepare)
            kind.prepare(op, payload);
    } catch (...) {
        unreadable = errorLogText(std::current_exception());
    }
    // What cannot be read now never will be: the row fails and the queue behind it goes on.
    if (!unreadable.isEmpty())
        co_return co_await fail(op, SyncOutcome::failed,
                                outboxCode::unreadablePayload + QLatin1Char(' ') + unreadable);

    std::exception_ptr error;
    Json answer;
    try {
        // The payload goes to the request whole; the rare refusal that needs it again reads the row again.
        answer = co_await m_client.rpc(kind.procedure, std::move(payload)).timeout(kSyncCallLimit);
    } catch (...) {
        error = std::current_exception();
    }
    if (alive.expired())
        co_return Sent::retry;

    if (!error) {
        if (kind.onAnswer) {
            try {
                co_await kind.onAnswer(context(), op, answer);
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
        success = done;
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

    if (kind.mend) {
        Json sent = outboxPayload(op.payload);
        if (kind.prepare)
            kind.prepare(op, sent);
        if (std::optional<Json> mended = kind.mend(*refused, sent)) {
            OutboxOpChanges rewritten;
            rewritten.payload = qstr(mended->dump());
            co_await m_db.updateOp(op.id, rewritten);
            if (alive.expired())
                co_return Sent::retry;
            const auto again = co_await m_db.findOp(op.id);
            if (alive.expired())
                co_return Sent::retry;
            if (!again) {
                m_claimed.remove(op.id);
                co_return Sent::failed;
            }
            co_return co_await send(*again, success);
        }
    }
    if (kind.waitsFor.contains(refused->message())) {
        const bool earlierUnsent = co_await m_db.hasUnsentBefore(op);
        if (alive.expired())
            co_return Sent::retry;
        if (earlierUnsent)
            co_return co_await wait(op, errorTextOf(*refused));
    }
    co_return co_await fail(op, classify(refused->message(), refused->code().value_or(QString())),
                            errorTextOf(*refused));
}

QCoro::Task<SyncService::Sent> SyncService::wait(OutboxOp op, QString error) {
    const auto alive = m_alive.watch();
    // Back in the queue with no backoff: it goes again in every pass, after the row it waits for, and holds
    // nothing behind it (that row may wait for the user, and the queue must not wait with it).
    OutboxOpChanges changes;
    changes.status = OutboxStatus::Pending;
    changes.attempts = op.attempts + 1;
    changes.lastError = error;
    changes.nextAttemptAt = Value<QDateTime>::null();
    co_await m_db.updateOp(op.id, changes);
    if (!alive.expired())
        m_claimed.remove(op.id);
    co_return Sent::waiting;
}

QCoro::Task<bool> SyncService::storeAndClaim(std::optional<std::pair<QString, OutboxOpChanges>> answered,
                                             std::optional<QString> next) {
    if (!answered && !next)
        co_return false;
    const auto alive = m_alive.watch();
    const QDateTime now = appClock().now();
    // Only the last of a pass waits for the disk, and with it every one before: a claim or an answer that a
    // power cut takes back leaves its row to go again under the same idempotency key, as a row interrupted
    // on the wire does. One disk wait per pass rather than one per row.
    const Durability durability = next ? Durability::Light : Durability::Durable;
    const bool claimed = co_await m_db.transaction<bool>(
        [answered, next, now](Executor& ex) {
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
        },
        durability);
    if (alive.expired())
        co_return claimed;
    if (answered)
        m_claimed.remove(answered->first);
    if (claimed)
        m_claimed.insert(*next);
    co_return claimed;
}

QCoro::Task<SyncService::Sent> SyncService::fail(OutboxOp op, SyncOutcome outcome, QString error) {
    const auto alive = m_alive.watch();
    if (outcome != SyncOutcome::retry) {
        if (const OutboxKind* kind = m_kinds.find(op.kind); kind && kind->onRefused) {
            const auto onRefused = kind->onRefused;
            co_await onRefused(context(), op);
            if (alive.expired())
                co_return Sent::failed;
        }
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
    if (alive.expired())
        co_return outcome == SyncOutcome::retry ? Sent::retry : Sent::failed;
    m_claimed.remove(op.id);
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
    co_await m_db.requeueOp(op.id, op.status, qstr(payload.dump()));
}

QCoro::Task<> SyncService::retryNow(OutboxOp op) {
    co_await m_db.requeueOp(op.id, op.status);
}

QCoro::Task<> SyncService::refresh(QString name, QString businessId) {
    const SyncRefresh* found = m_kinds.findRefresh(name);
    if (!found)
        throw StateError(QStringLiteral("UNKNOWN_REFRESH"));
    co_await runRefresh(*found, businessId);
}

SyncContext SyncService::context() {
    SyncContext context{m_db, m_client, {}};
    context.refresh = [this, alive = m_alive.watch()](QString name, QString businessId) -> QCoro::Task<> {
        if (alive.expired())
            throw StateError(QStringLiteral("SYNC_GONE"));
        return refresh(std::move(name), std::move(businessId));
    };
    return context;
}

SharedFuture<void> SyncService::runRefresh(const SyncRefresh& refresh, const QString& businessId) {
    // The run is copied: the registry may change while it runs. It holds no pointer to this service.
    const auto start = [run = refresh.run, context = SyncContext{m_db, m_client, {}}, businessId] {
        return run(context, businessId);
    };
    return m_refreshFlights[refresh.name].runFresh(start);
}

} // namespace verallo
