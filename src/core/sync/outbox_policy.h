#pragma once

#include <QString>

#include <chrono>

namespace verallo {

// What the sync service does with a queued operation after the server refused it.
enum class SyncOutcome {
    conflict, // the user can resolve it (stock, price, discount...)
    retry,    // transient: try again later
    failed,   // can never succeed unchanged
};

// "SyncOutcome.conflict", "SyncOutcome.retry", "SyncOutcome.failed".
QString toString(SyncOutcome outcome);

// An empty `message` or `sqlState` counts as absent.
SyncOutcome classify(const QString& message, const QString& sqlState = {});

// Whether a server error will come back the same on every retry: a business code such as "COST_REQUIRED", or
// an SQL state outside the transient classes. HTTP statuses (three digits) and PostgREST codes like
// "PGRST116" stay transient.
bool isPermanentServerError(const QString& message, const QString& sqlState = {});

// The wait before the next attempt, given the number of attempts made so far.
std::chrono::seconds backoff(int attempt);

} // namespace verallo
