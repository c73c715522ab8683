#pragma once

#include <QString>

#include <chrono>
#include <exception>

namespace verallo {

// The business codes a refused outbox row may answer with, as the server writes them in the error message.
namespace outboxCode {
// Conflicts: the user can resolve them.
inline const QString insufficientStock = QStringLiteral("INSUFFICIENT_STOCK");
inline const QString priceChanged = QStringLiteral("PRICE_CHANGED");
inline const QString productInactive = QStringLiteral("PRODUCT_INACTIVE");
inline const QString productNotFound = QStringLiteral("PRODUCT_NOT_FOUND");
inline const QString invalidExchangeRate = QStringLiteral("INVALID_EXCHANGE_RATE");
inline const QString invalidDiscount = QStringLiteral("INVALID_DISCOUNT");
inline const QString discountNotAllowed = QStringLiteral("DISCOUNT_NOT_ALLOWED");
// Final: the row can never succeed unchanged.
inline const QString notAuthenticated = QStringLiteral("NOT_AUTHENTICATED");
inline const QString notAMember = QStringLiteral("NOT_A_MEMBER");
inline const QString adminRequired = QStringLiteral("ADMIN_REQUIRED");
inline const QString invalidQuantity = QStringLiteral("INVALID_QUANTITY");
inline const QString emptyCart = QStringLiteral("EMPTY_CART");
inline const QString tooManyItems = QStringLiteral("TOO_MANY_ITEMS");
inline const QString invalidOrigin = QStringLiteral("INVALID_ORIGIN");
inline const QString idempotencyKeyRequired = QStringLiteral("IDEMPOTENCY_KEY_REQUIRED");
// Written by this client: a row of a kind no feature registered.
inline const QString unknownKind = QStringLiteral("UNKNOWN_KIND");
// Written by this client: a row whose payload cannot be read (not a JSON object).
inline const QString unreadablePayload = QStringLiteral("UNREADABLE_PAYLOAD");
} // namespace outboxCode

// What the sync service does with a queued operation after the server refused it.
enum class SyncOutcome {
    conflict, // the user can resolve it (stock, price, discount...)
    retry,    // transient: try again later
    failed,   // can never succeed unchanged
};

// "SyncOutcome.conflict", "SyncOutcome.retry", "SyncOutcome.failed".
QString toString(SyncOutcome outcome);

// An empty `message` or `sqlState` counts as absent. A refusal whose code is only its HTTP status (the
// server's error body carried none: a proxy's "413 Request Entity Too Large" page) fails for good when the
// status is a 4xx that says something about the request itself; 401, 404, 408, 425 and 429 stay transient.
SyncOutcome classify(const QString& message, const QString& sqlState = {});

// Whether a server error will come back the same on every retry: a business code such as "COST_REQUIRED", or
// an SQL state outside the transient classes. HTTP statuses (three digits) and PostgREST codes like
// "PGRST116" stay transient.
bool isPermanentServerError(const QString& message, const QString& sqlState = {});
// The same for any failure: a PostgrestException with such an error. Anything else (the connection, a
// time-out) may go another way next time.
bool isPermanentServerError(std::exception_ptr failure);

// The wait before the next attempt, given the number of attempts made so far.
std::chrono::seconds backoff(int attempt);

} // namespace verallo
