#pragma once

#include "core/database/records.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace verallo {

class AppDatabase;
class BackendClient;
class PostgrestException;

// Limit of every server call made while syncing.
inline constexpr Millis kSyncCallLimit{20000};

// What a kind's hooks and the refreshes work with.
struct SyncContext {
    AppDatabase& db;
    BackendClient& client;
    // Runs a registered refresh through the engine, so that it never runs beside another run of itself; none
    // outside the engine (a hook run on its own then calls the refresh directly).
    std::function<QCoro::Task<>(QString name, QString businessId)> refresh;
};

// One kind of queued operation, as the feature that queues it describes it to the sync engine. The engine
// keeps the order, claiming, classification of refusals, backoff and reports; everything that depends on what
// the operation means is here.
struct OutboxKind {
    // A kind that is sent as it is stored and needs nothing more; set the hooks that apply after.
    OutboxKind(QString kind, QString procedure) : kind(std::move(kind)), procedure(std::move(procedure)) {}

    // The row's "kind".
    QString kind;
    // The remote procedure the row is sent as.
    QString procedure;
    // Adjusts the payload read from the row just before each send; none: sent as stored.
    std::function<void(const OutboxOp& op, Json& payload)> prepare;
    // A refusal the kind mends by itself: given the payload as it was sent, the payload to store and send
    // once more; none lets the refusal stand.
    std::function<std::optional<Json>(const PostgrestException& refusal, const Json& sent)> mend;
    // The server took the row: what its answer means locally. The row keeps the answer in any case.
    std::function<QCoro::Task<>(SyncContext context, OutboxOp op, Json answer)> onAnswer;
    // The server refused the row for good (conflict or failed): undoes what it showed before the server
    // confirmed it.
    std::function<QCoro::Task<>(SyncContext context, OutboxOp op)> onRefused;
    // Refusals that say what the row acts on is not on the server yet (the sale an undo names, the shift a
    // cash move belongs to). While an earlier row of the same business and user is still unsent, such a
    // refusal is not final: the row waits in the queue for that row to arrive.
    QSet<QString> waitsFor;
};

// A download that brings a local copy up to date after the queue was sent.
struct SyncRefresh {
    // What callers name it by.
    QString name;
    // A realtime event type of the business that also runs it (at most once per kRealtimeRefreshSpacing);
    // empty: none.
    QString realtimeEvent;
    std::function<QCoro::Task<>(SyncContext context, QString businessId)> run;
};

// The kinds and refreshes the sync engine knows. Features fill it at start, explicitly, from their own
// folders; a row of a kind nobody registered is never sent.
class OutboxKindRegistry {
public:
    // Adds `kind`, replacing one of the same name.
    void add(OutboxKind kind);
    // Adds `refresh` after the ones already there (they run in that order), replacing one of the same name
    // in its place.
    void addRefresh(SyncRefresh refresh);
    // Forgets everything (tests).
    void clear();

    const OutboxKind* find(const QString& kind) const;
    const std::vector<SyncRefresh>& refreshes() const { return m_refreshes; }
    const SyncRefresh* findRefresh(const QString& name) const;

private:
    std::map<QString, OutboxKind> m_kinds;
    std::vector<SyncRefresh> m_refreshes;
};

// A row's payload, which must be a JSON object; FormatException otherwise.
Json outboxPayload(const QString& text);

// The registry of the run.
OutboxKindRegistry& outboxKinds();

} // namespace verallo
