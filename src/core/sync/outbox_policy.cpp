#include "core/sync/outbox_policy.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace verallo {

namespace {

const QSet<QString>& conflictCodes() {
    static const QSet<QString> codes{
        QStringLiteral("INSUFFICIENT_STOCK"),    QStringLiteral("PRICE_CHANGED"),
        QStringLiteral("PRODUCT_INACTIVE"),      QStringLiteral("PRODUCT_NOT_FOUND"),
        QStringLiteral("INVALID_EXCHANGE_RATE"), QStringLiteral("INVALID_DISCOUNT"),
        QStringLiteral("DISCOUNT_NOT_ALLOWED"),
    };
    return codes;
}

const QSet<QString>& finalCodes() {
    static const QSet<QString> codes{
        QStringLiteral("NOT_AUTHENTICATED"), QStringLiteral("NOT_A_MEMBER"),
        QStringLiteral("ADMIN_REQUIRED"),    QStringLiteral("INVALID_QUANTITY"),
        QStringLiteral("EMPTY_CART"),        QStringLiteral("TOO_MANY_ITEMS"),
        QStringLiteral("INVALID_ORIGIN"),    QStringLiteral("IDEMPOTENCY_KEY_REQUIRED"),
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
    if (conflictCodes().contains(message))
        return SyncOutcome::conflict;
    if (finalCodes().contains(message))
        return SyncOutcome::failed;
    if (isPermanentServerError(message, sqlState))
        return SyncOutcome::failed;
    return SyncOutcome::retry;
}

bool isPermanentServerError(const QString& message, const QString& sqlState) {
    static const QRegularExpression upperCaseCode(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z][A-Z0-9_]{3,}")));
    static const QRegularExpression sqlStatePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Z]{5}")));

    if (!message.isEmpty() && matchesWhole(upperCaseCode, message))
        return true;
    if (sqlState.isEmpty() || !matchesWhole(sqlStatePattern, sqlState))
        return false;
    return !isTransientSqlClass(QStringView(sqlState).left(2));
}

std::chrono::seconds backoff(int attempt) {
    const int exponent = std::clamp(attempt, 0, 10);
    return std::chrono::seconds(std::min<qint64>(5LL << exponent, 60));
}

} // namespace verallo
