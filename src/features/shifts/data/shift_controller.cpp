/*
 * Keeps the user's open shift as observable state and carries out its start, its close and its
 * cash movements through the outbox. Each operation queues a row, waits a limited time for the
 * sync to send it, then reads the row again to learn whether it was refused, answered or is still
 * pending; pending counts as accepted. A copy of the shift in the key-value table lets it survive
 * a restart, and loading compares that copy with the server unless a start or close is still
 * unsent. `m_version` and `m_operations` are what stop a load from overwriting the outcome of an
 * operation that ran beside it.
 */
#include "features/shifts/data/shift_controller.h"

#include "core/async/fire_and_forget.h"
#include "core/async/timeout.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/time/server_time.h"
#include "features/shifts/data/shift_keys.h"
#include "features/shifts/data/shift_outbox_kinds.h"

#include <QUuid>

namespace verallo {

namespace {

const QString kStart = QStringLiteral("start_shift");
const QString kClose = QStringLiteral("close_shift");
const QString kMove = QStringLiteral("cash_movement");

// Whose shift the controller keeps: rebuilt only when this changes, not on every reload of the membership.
struct ShiftScope {
    // False while the membership is still being read for the first time.
    bool known = false;
    // Empty when the membership was read and there is none, and also when reading it failed.
    std::optional<QString> businessId;
    std::optional<QString> userId;
    bool operator==(const ShiftScope& other) const = default;
};

// A failed membership read counts as known too: the controller is then built without a business
// and settles on "no shift" instead of loading for ever.
const Provider<ShiftScope> shiftScopeProvider{"shiftScope", [](Ref& ref) {
                                                  const auto membership = ref.watch(membershipProvider);
                                                  ShiftScope scope;
                                                  scope.userId = ref.watch(currentUserIdProvider);
                                                  scope.known =
                                                      membership.hasValue() || membership.hasError();
                                                  // Two separate tests: hasValue() says the read
                                                  // finished, the dereferenced value says whether it
                                                  // found a membership.
                                                  if (membership.hasValue() && *membership.valueOrNull())
                                                      scope.businessId =
                                                          (*membership.valueOrNull())->businessId();
                                                  return scope;
                                              }};

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Json text(const QString& value) {
    return Json(sstr(value));
}

// Both statuses count as the server's no. A pending row is not refused, so callers go on as if it
// will succeed.
bool refused(const OutboxOp& op) {
    return op.status == OutboxStatus::Conflict || op.status == OutboxStatus::Failed;
}

// The row's last error becomes the exception's text, with "NOT_FOUND" when the row carries none or
// an empty one.
StateError refusalOf(const OutboxOp& op) {
    return StateError(op.lastError && !op.lastError->isEmpty() ? *op.lastError : QStringLiteral("NOT_FOUND"));
}

// The stored answer of a synced row; null when there is none.
Json answerOf(const OutboxOp& op) {
    if (op.status != OutboxStatus::Synced || !op.result)
        return nullptr;
    // Parsing with exceptions off: malformed text gives a discarded value, turned into null here
    // so that callers need only test for an object.
    const Json answer = Json::parse(sstr(*op.result), nullptr, false);
    return answer.is_discarded() ? Json(nullptr) : answer;
}

// One forced run, and one more when the run it joined had read its rows before `opId` was queued (still
// untried while the run reached the server).
QCoro::Task<bool> runFor(std::shared_ptr<SyncService> sync, std::shared_ptr<AppDatabase> db,
                         QString businessId, QString opId) {
    const SyncReport report = co_await sync->run(businessId, true);
    const std::optional<OutboxOp> op = co_await db->findOp(opId);
    // Pending with no attempts means the run never picked the row up. When the run was offline a
    // second one is not tried.
    if (op && op->status == OutboxStatus::Pending && op->attempts == 0 && !report.offline)
        co_await sync->run(businessId, true);
    // The result says nothing about the sending; waitForOp() learns that from the row.
    co_return true;
}

// The sync service and the backend client of the container, or null where it has none (tests, a run without
// a backend): read when an operation begins, since the container may be gone by the time it resumes.
template <typename P>
auto serviceOf(ProviderContainer* container, const P& provider) -> decltype(container->read(provider)) {
    // A provider that throws while being read is logged and becomes an empty value, so callers
    // test for null instead of catching.
    try {
        return container->read(provider);
    } catch (...) {
        qCInfo(lcSync).noquote() << provider.name()
                                 << "not available:" << errorLogText(std::current_exception());
    }
    return {};
}

// Queues the operation, with `keep` written in the same transaction (the device's copy of the shift as the
// operation leaves it: no crash may leave the one without the other); the row's id.
QCoro::Task<QString> queueOp(std::shared_ptr<AppDatabase> db, QString kind, QString businessId,
                             QString userId, Json payload,
                             std::optional<KeyValueChanges> keep = std::nullopt) {
    // This is the id of the outbox row, not the "p_id" that the payload carries for the shift or
    // the movement.
    const QString id = newUuid();
    const QDateTime now = appClock().now();
    const OutboxOpChanges queued =
        OutboxOpChanges::insert(id, businessId, userId, kind, qstr(payload.dump()), now, now);
    // The lambda holds references to locals of this coroutine, which stay valid because the batch
    // is awaited here.
    co_await db->batch([&](Batch& batch) {
        batch.insert(db->outboxOps, queued);
        // The key may already have a row from an earlier shift, so a plain insert could fail and
        // take the queued operation down with it.
        if (keep)
            batch.insertOnConflictUpdate(db->keyValues, *keep);
    });
    co_return id;
}

// Waits a moment for the queued row `id` to be sent; the row as it then stands.
QCoro::Task<OutboxOp> waitForOp(std::shared_ptr<SyncService> sync, std::shared_ptr<AppDatabase> db,
                                QString kind, QString businessId, QString id) {
    // Without a sync service there is no waiting: the row is returned as it was queued, normally
    // still pending.
    if (sync) {
        try {
            co_await timeout(runFor(sync, db, businessId, id), ShiftController::kSyncWait);
        } catch (...) {
            // The row says how far it got; an unsent one goes with a later run.
            qCInfo(lcSync).noquote() << kind << "not sent yet:" << errorLogText(std::current_exception());
        }
    }
    // Read again whatever the run did, since a timeout does not tell whether the row was sent.
    const std::optional<OutboxOp> op = co_await db->findOp(id);
    if (!op)
        throw StateError(QStringLiteral("NOT_FOUND"));
    co_return *op;
}

// Queues and waits in one go, for operations with nothing to do in between. start() calls the two
// halves itself because it publishes the shift between them.
QCoro::Task<OutboxOp> sendOp(std::shared_ptr<SyncService> sync, std::shared_ptr<AppDatabase> db, QString kind,
                             QString businessId, QString userId, Json payload,
                             std::optional<KeyValueChanges> keep = std::nullopt) {
    const QString id = co_await queueOp(db, kind, businessId, userId, std::move(payload), std::move(keep));
    co_return co_await waitForOp(std::move(sync), std::move(db), std::move(kind), std::move(businessId), id);
}

// The user's open shift on the server, or none; raises when it cannot be told.
QCoro::Task<std::optional<ShiftInfo>> readServerShift(BackendClient* backend, QString businessId,
                                                      QString userId) {
    const std::vector<Json> rows = co_await backend->from(QStringLiteral("shifts"))
                                       .select(QStringLiteral("id, started_at, opening_cash, opening_extra"))
                                       .eq(QStringLiteral("business_id"), sstr(businessId))
                                       .eq(QStringLiteral("user_id"), sstr(userId))
                                       .isNull(QStringLiteral("ended_at"))
                                       .limit(1)
                                       .timeout(ShiftController::kServerLimit);
    if (rows.empty())
        co_return std::nullopt;
    const Json& row = rows.front();
    // value() falls back only when the key is absent; a JSON null comes through as null, and the
    // is_string() test below catches both.
    const Json id = row.value("id", Json());
    const std::optional<QDateTime> started = parseServerTime(row.value("started_at", Json()));
    // Raising instead of returning none matters: load() takes "none" as the server's word and
    // clears the device's copy, while an exception leaves the copy standing.
    if (!id.is_string() || !started)
        throw FormatException(QStringLiteral("open shift row without an id or a start"));
    co_return ShiftInfo{qstr(id.get<std::string>()), started->toLocalTime(),
                        Money::parse(row.value("opening_cash", Json())),
                        ShiftInfo::parseExtra(row.value("opening_extra", Json()))};
}

} // namespace

// One operation in flight, for as long as it lives (an operation may end by an exception at any step).
class ShiftController::InFlight {
public:
    // Must be created while the controller is alive; from then on reload() is put off until the
    // last of these objects is gone.
    explicit InFlight(ShiftController& controller)
        : m_controller(controller), m_alive(controller.liveness()) {
        ++m_controller.m_operations;
    }
    ~InFlight() {
        // The controller may have been destroyed while the operation was suspended, and the
        // reference is then dangling; the watch is asked before it is used.
        if (!m_alive.expired())
            m_controller.operationEnded();
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    ShiftController& m_controller;
    AliveToken::Watch m_alive;
};

// Stays in the loading state for good: it has no context, so nothing is read. shiftProvider uses
// it until the scope is known, then builds another.
ShiftController::ShiftController() : Notifier(AsyncValue<std::optional<ShiftInfo>>::loading()) {}

ShiftController::ShiftController(Context context)
    : Notifier(AsyncValue<std::optional<ShiftInfo>>::loading()), m_context(std::move(context)) {
    // When a shift gets another id, the published one follows, keeping its start time. Changes
    // about a shift other than the current one are ignored.
    m_idChanges = listenShiftIdChanges([this](const QString& from, const QString& to) {
        const std::optional<ShiftInfo> shift = current();
        if (shift && shift->id == from)
            publish(shift->withId(to, shift->startedAt));
    });
    if (!m_context.businessId || !m_context.userId || !m_context.db) {
        // Settled as "no shift" rather than left loading, so that knownShift() does not wait for
        // an answer that will not come.
        setState(AsyncValue<std::optional<ShiftInfo>>::data(std::nullopt));
        return;
    }
    fireAndForget(load(), lcDatabase(), QStringLiteral("loading the open shift"));
}

// Flattens the two levels of optional: nothing loaded yet and no open shift both give nullopt.
// Code that must tell them apart uses knownShift().
std::optional<ShiftInfo> ShiftController::current() const {
    return state().valueOrNull().value_or(std::nullopt);
}

void ShiftController::publish(std::optional<ShiftInfo> shift) {
    setState(AsyncValue<std::optional<ShiftInfo>>::data(std::move(shift)));
}

void ShiftController::reload() {
    if (!m_context.businessId || !m_context.userId || !m_context.db)
        return;
    // A load now could read a half-finished operation, so the request is only noted. Several
    // requests during one operation end up as a single load.
    if (m_operations > 0) {
        m_reloadAfter = true;
        return;
    }
    fireAndForget(load(), lcDatabase(), QStringLiteral("loading the open shift again"));
}

void ShiftController::operationEnded() {
    // With two operations in flight and three calls of reload(), the first end leaves the count at
    // 1 and returns; the second brings it to 0 and starts one load.
    if (--m_operations > 0 || !m_reloadAfter)
        return;
    m_reloadAfter = false;
    reload();
}

// Reads the device's copy, then lets the server correct it. The caller must have checked the
// business, the user and the database, which are dereferenced at once. What is needed later is
// copied before the first co_await, since the controller may be gone when the coroutine resumes.
QCoro::Task<> ShiftController::load() {
    const auto alive = liveness();
    const int version = m_version;
    const Context context = m_context;
    const SettingKey<QString> key = kv::shift(*context.businessId, *context.userId);
    BackendClient* backend = serviceOf(context.container, backendProvider);
    std::optional<ShiftInfo> local;
    try {
        local = ShiftInfo::fromJson(co_await key.read(*context.db));
    } catch (...) {
        // An operation begun since then has raised the version, and its state must not be replaced
        // by this error.
        if (!alive.expired() && version == m_version)
            setState(AsyncValue<std::optional<ShiftInfo>>::error(std::current_exception()));
        co_return;
    }
    std::optional<ShiftInfo> result = local;
    try {
        // While a start or a close waits to be sent, the server does not know yet what this device did.
        if (!co_await hasUnsentShiftOp(*context.db, *context.userId)) {
            if (!backend)
                throw StateError(QStringLiteral("BACKEND_NOT_INITIALIZED"));
            const std::optional<ShiftInfo> server =
                co_await readServerShift(backend, *context.businessId, *context.userId);
            // The server has no open shift, so the copy is out of date and is emptied; an empty
            // text in the key stands for no shift.
            if (!server) {
                if (local)
                    co_await key.write(*context.db, QString());
                result = std::nullopt;
            } else if (!local || server->id != local->id) {
                // Only a different id replaces the copy. With the same id the device's own start
                // time and opening amounts are kept.
                co_await key.write(*context.db, server->toText());
                result = server;
            }
        }
    } catch (...) {
        // Offline or unreadable: the device's copy stands.
        qCInfo(lcNetwork).noquote() << "open shift not checked with the server:"
                                    << errorLogText(std::current_exception());
        result = local;
    }
    // The version shows a start or close begun since, even if already over. The count also catches
    // a cash movement under way, which leaves the version alone.
    if (alive.expired() || version != m_version || m_operations > 0)
        co_return;
    publish(result);
}

// Opens the shift locally first and lets the server confirm it later. It raises if the server
// refuses within the wait; a return without an exception may also mean the start is still queued.
QCoro::Task<> ShiftController::start(Decimal opening, CodeAmounts extra) {
    if (!m_context.businessId || !m_context.userId || !m_context.db)
        co_return;
    const auto alive = liveness();
    const Context context = m_context;
    const SettingKey<QString> key = kv::shift(*context.businessId, *context.userId);
    const std::shared_ptr<SyncService> sync = serviceOf(context.container, syncServiceProvider);
    // The id is made here, so the shift can be used before the server has heard of it.
    const ShiftInfo shift{newUuid(), appClock().now().toLocalTime(), std::move(opening), std::move(extra)};
    const InFlight inFlight(*this);
    // Makes any load already under way drop its result, which was read before this start.
    ++m_version;
    Json payload{{"p_business", text(*context.businessId)},
                 {"p_id", text(shift.id)},
                 {"p_started_at", sstr(utcIsoText(shift.startedAt))},
                 {"p_opening", decimalToJson(shift.opening)},
                 {"p_opening_extra", codeAmountsJson(shift.extra)}};
    const QString id = co_await queueOp(context.db, kStart, *context.businessId, *context.userId, payload,
                                        key.entry(shift.toText()));
    // Open from the moment its start is queued, before the answer: selling may go on meanwhile.
    if (!alive.expired())
        publish(shift);
    const OutboxOp op = co_await waitForOp(sync, context.db, kStart, *context.businessId, id);
    // The copy is emptied even when the controller is gone, because the next one would otherwise
    // load a shift that was refused. The state is touched only while the controller lives.
    if (refused(op)) {
        co_await key.write(*context.db, QString());
        if (!alive.expired()) {
            ++m_version;
            publish(std::nullopt);
        }
        throw refusalOf(op);
    }
    // The shift obtained from the answer replaces the local one in both places, copy and state.
    if (const std::optional<ShiftInfo> adopted = serverShiftOf(shift, answerOf(op))) {
        co_await key.write(*context.db, adopted->toText());
        if (!alive.expired()) {
            ++m_version;
            publish(adopted);
        }
    }
}

// Gives the summary from the server's answer. Nullopt has several meanings: nothing was open, the
// close is still waiting to be sent, or the answer had no summary object.
QCoro::Task<std::optional<Json>> ShiftController::close(CodeAmounts counted, std::optional<QString> note) {
    // Taken before the first co_await, as it is needed again to restore the copy if the close is
    // refused.
    const std::optional<ShiftInfo> shift = current();
    if (!m_context.businessId || !m_context.userId || !m_context.db || !shift)
        co_return std::nullopt;
    const auto alive = liveness();
    const Context context = m_context;
    const std::shared_ptr<SyncService> sync = serviceOf(context.container, syncServiceProvider);
    const InFlight inFlight(*this);
    ++m_version;
    Json payload{{"p_business", text(*context.businessId)},
                 {"p_id", text(serverShiftId(shift->id))},
                 {"p_ended_at", sstr(utcIsoText(appClock().now()))},
                 {"p_counted", codeAmountsJson(counted)},
                 {"p_note", note ? text(*note) : Json(nullptr)}};
    const SettingKey<QString> key = kv::shift(*context.businessId, *context.userId);
    // The copy goes with the close's queuing: a restart during the wait must not show a shift whose close
    // is on its way as still open.
    const OutboxOp op = co_await sendOp(sync, context.db, kClose, *context.businessId, *context.userId,
                                        payload, key.entry(QString()));
    // The published state was not changed during the wait, so after a refusal only the stored copy
    // needs restoring.
    if (refused(op)) {
        // Still open on the server: the copy comes back, unless another one has taken its place meanwhile.
        if ((co_await key.read(*context.db)).isEmpty())
            co_await key.write(*context.db, shift->toText());
        throw refusalOf(op);
    }
    // Reached for a synced close and for one still pending: in both cases the shift is over for
    // this device.
    if (!alive.expired()) {
        ++m_version;
        publish(std::nullopt);
    }
    const Json answer = answerOf(op);
    if (answer.is_object() && answer.contains("summary") && answer["summary"].is_object())
        co_return answer["summary"];
    co_return std::nullopt;
}

// Queues money put in or taken out of the open shift; the amount, kind and method are passed on
// unchecked. Neither the stored copy nor `m_version` changes, since the shift itself stays as it
// was.
QCoro::Task<> ShiftController::addCashMovement(Decimal amount, std::optional<QString> category, QString kind,
                                               QString method, QString reason) {
    const std::optional<ShiftInfo> shift = current();
    if (!m_context.businessId || !m_context.userId || !m_context.db || !shift)
        co_return;
    const Context context = m_context;
    const std::shared_ptr<SyncService> sync = serviceOf(context.container, syncServiceProvider);
    // Holds back reloads for the duration. After the wait only locals are used, so no check that
    // the controller lives is needed here.
    const InFlight inFlight(*this);
    Json payload{{"p_business", text(*context.businessId)},
                 {"p_id", text(newUuid())},
                 {"p_shift", text(serverShiftId(shift->id))},
                 {"p_kind", text(kind)},
                 {"p_method", text(method)},
                 {"p_amount", decimalToJson(amount)},
                 {"p_reason", text(reason.trimmed())}};
    // Without a category the key is left out altogether, unlike the note in close(), which is sent
    // as null.
    if (category)
        payload["p_category"] = text(*category);
    payload["p_at"] = sstr(utcIsoText(appClock().now()));
    const OutboxOp op =
        co_await sendOp(sync, context.db, kMove, *context.businessId, *context.userId, payload);
    if (refused(op))
        throw refusalOf(op);
}

// Builds a new controller when the scope or the database changes. The container is handed over as
// a plain pointer, which serviceOf() uses at the start of each load or operation.
const NotifierProvider<ShiftController> shiftProvider{
    "shift", [](Ref& ref) -> std::unique_ptr<ShiftController> {
        const ShiftScope scope = ref.watch(shiftScopeProvider);
        if (!scope.known)
            return std::make_unique<ShiftController>();
        return std::make_unique<ShiftController>(ShiftController::Context{
            scope.businessId, scope.userId, ref.watch(databaseProvider), &ref.container()});
    }};

// The open shift once it is settled: waits while the state is loading, and rethrows the error if
// loading failed.
QCoro::Task<std::optional<ShiftInfo>> knownShift(ProviderContainer& container) {
    AsyncValue<std::optional<ShiftInfo>> state = container.read(shiftProvider);
    if (!state.hasValue() && !state.hasError()) {
        Promise<void> known;
        // The subscription has to outlive the wait below; as a local of the coroutine it is kept
        // until the function ends.
        const ProviderSubscription heard =
            container.listen(shiftProvider, [known](const AsyncValue<std::optional<ShiftInfo>>& next) {
                if (next.hasValue() || next.hasError())
                    Promise<void>(known).complete();
            });
        co_await known.future();
        // Read afresh, since the state may have moved on between the notification and the
        // resumption.
        state = container.read(shiftProvider);
    }
    if (state.hasError())
        std::rethrow_exception(state.error());
    co_return state.valueOrNull().value_or(std::nullopt);
}

} // namespace verallo
