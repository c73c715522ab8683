/*
 * Sorts a server's refusal by its message and code, and spaces the retries. classify tries the
 * exact conflict and final codes, then the pattern rules of isPermanentServerError, then bare 4xx
 * statuses; the first match decides, and what none of them claims is retried. The exception
 * overload applies the pattern rules alone, so a bare 413 is failed for classify but not permanent
 * there.
 */
#include "core/sync/outbox_policy.h"

#include "core/backend/backend_errors.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace verallo {

namespace {

const QSet<QString>& conflictCodes() {
    static const QSet<QString> codes{
        outboxCode::insufficientStock,  outboxCode::priceChanged,        outboxCode::productInactive,
        outboxCode::productNotFound,    outboxCode::invalidExchangeRate, outboxCode::invalidDiscount,
        outboxCode::discountNotAllowed,
    };
    return codes;
}

const QSet<QString>& finalCodes() {
    static const QSet<QString> codes{
        outboxCode::notAuthenticated, outboxCode::notAMember,
        outboxCode::adminRequired,    outboxCode::invalidQuantity,
        outboxCode::emptyCart,        outboxCode::tooManyItems,
        outboxCode::invalidOrigin,    outboxCode::idempotencyKeyRequired,
    };
    return codes;
}

// Anchored with \A...\z: a plain "$" would also accept a trailing newline.
bool matchesWhole(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

// PostgreSQL classes that describe the moment rather than the request: connection exception, transaction
// rollback (serialization, deadlock), insufficient resources, operator intervention.
bool isTransientSqlClass(QStringView sqlClass) {
    return sqlClass == u"08" || sqlClass == u"40" || sqlClass == u"53" || sqlClass == u"57";
}

// A 4xx status standing in for a missing code: the same request will be refused the same way, except for
// statuses about the moment (rate limits, time-outs) or about who or where is asking.
bool isRefusalOfTheRequest(const QString& code) {
    static const QRegularExpression status(
        QRegularExpression::anchoredPattern(QStringLiteral("4[0-9][0-9]")));
    if (!matchesWhole(status, code))
        return false;
    static const QSet<QString> transient{QStringLiteral("401"), QStringLiteral("404"), QStringLiteral("408"),
                                         QStringLiteral("425"), QStringLiteral("429")};
    return !transient.contains(code);
}

} // namespace

QString toString(SyncOutcome outcome) {
    switch (outcome) {
    case SyncOutcome::conflict:
        return QStringLiteral("SyncOutcome.conflict");
    case SyncOutcome::retry:
        return QStringLiteral("SyncOutcome.retry");
    case SyncOutcome::failed:
        return QStringLiteral("SyncOutcome.failed");
    }
    return {};
}

SyncOutcome classify(const QString& message, const QString& sqlState) {
    // Must precede the pattern rules: PRICE_CHANGED also matches the upper-case pattern there and
    // would come out as failed.
    if (conflictCodes().contains(message))
        return SyncOutcome::conflict;
    if (finalCodes().contains(message))
        return SyncOutcome::failed;
    if (isPermanentServerError(message, sqlState))
        return SyncOutcome::failed;
    // Reached by codes such as 413, too short for an SQL state; PGRST116 fits neither form and
    // falls through to retry.
    if (isRefusalOfTheRequest(sqlState))
        return SyncOutcome::failed;
    return SyncOutcome::retry;
}

bool isPermanentServerError(const QString& message, const QString& sqlState) {
    static const QRegularExpression upperCaseCode(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9_]{3,}")));
    static const QRegularExpression sqlStatePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Z]{5}")));

    // The message outranks the state: COST_REQUIRED is permanent even beside 40001. It needs at
    // least four characters, and a space or lower-case letter rules it out.
    if (!message.isEmpty() && matchesWhole(upperCaseCode, message))
        return true;
    if (sqlState.isEmpty() || !matchesWhole(sqlStatePattern, sqlState))
        return false;
    // The first two characters are the class: 23505 gives 23 and is permanent, 40001 gives 40 and
    // is not.
    return !isTransientSqlClass(QStringView(sqlState).left(2));
}

bool isPermanentServerError(std::exception_ptr failure) {
    try {
        // Rethrowing lets the catch clauses tell the type apart; failure must not be null.
        std::rethrow_exception(failure);
    } catch (const PostgrestException& e) {
        // An absent code becomes an empty string, which leaves the decision to the message.
        return isPermanentServerError(e.message(), e.code().value_or(QString()));
    } catch (...) {
        return false;
    }
}

std::chrono::seconds backoff(int attempt) {
    const int exponent = std::clamp(attempt, 0, 10);
    // Doubles from 5 seconds: attempts 0 to 3 give 5, 10, 20 and 40, and attempt 4 gives 80, cut
    // to 60. The clamp above keeps the shift defined for negative or huge counts.
    return std::chrono::seconds(std::min<qint64>(5LL << exponent, 60));
}

} // namespace verallo
