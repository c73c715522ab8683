#include "core/sync/outbox_policy.h"
#include "core/time/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

struct ClassifyRow {
    QString message;
    QString sqlState;
    SyncOutcome expected;
};

} // namespace

TEST(OutboxPolicy, ClassifiesEveryServerCode) {
    const std::vector<ClassifyRow> rows{
        // The codes the user resolves.
        {"INSUFFICIENT_STOCK", {}, SyncOutcome::conflict},
        {"PRICE_CHANGED", {}, SyncOutcome::conflict},
        {"PRODUCT_INACTIVE", {}, SyncOutcome::conflict},
        {"PRODUCT_NOT_FOUND", {}, SyncOutcome::conflict},
        {"INVALID_EXCHANGE_RATE", {}, SyncOutcome::conflict},
        {"INVALID_DISCOUNT", {}, SyncOutcome::conflict},
        {"DISCOUNT_NOT_ALLOWED", {}, SyncOutcome::conflict},
        // A conflict code wins over a permanent SQL state.
        {"PRICE_CHANGED", "23505", SyncOutcome::conflict},
        // The codes that end the operation.
        {"NOT_AUTHENTICATED", {}, SyncOutcome::failed},
        {"NOT_A_MEMBER", {}, SyncOutcome::failed},
        {"ADMIN_REQUIRED", {}, SyncOutcome::failed},
        {"INVALID_QUANTITY", {}, SyncOutcome::failed},
        {"EMPTY_CART", {}, SyncOutcome::failed},
        {"TOO_MANY_ITEMS", {}, SyncOutcome::failed},
        {"INVALID_ORIGIN", {}, SyncOutcome::failed},
        {"IDEMPOTENCY_KEY_REQUIRED", {}, SyncOutcome::failed},
        {"NOT_A_MEMBER", "08006", SyncOutcome::failed},
        // Other business codes are permanent too.
        {"COST_REQUIRED", {}, SyncOutcome::failed},
        {"ORDER_NOT_PENDING", {}, SyncOutcome::failed},
        // Codes are matched whole and case-sensitively.
        {"price_changed", {}, SyncOutcome::retry},
        {"Error: PRICE_CHANGED for line 2", {}, SyncOutcome::retry},
        {"Error: PRICE_CHANGED for line 2", "P0001", SyncOutcome::failed},
        {"PRICE_CHANGED\n", {}, SyncOutcome::retry},
        {" PRICE_CHANGED", {}, SyncOutcome::retry},
        // HTTP statuses, PostgREST codes and network texts are transient.
        {"Internal Server Error", "500", SyncOutcome::retry},
        {"JSON object requested, multiple (or no) rows returned", "PGRST116", SyncOutcome::retry},
        {{}, {}, SyncOutcome::retry},
        {{}, "23503", SyncOutcome::failed},
        {{}, "40001", SyncOutcome::retry},
        // A 4xx whose body carried no code refuses the request itself, unless it is about the moment (rate
        // limit, time-out), the sign-in or the address.
        {"Request Entity Too Large", "413", SyncOutcome::failed},
        {"Bad Request", "400", SyncOutcome::failed},
        {"Forbidden", "403", SyncOutcome::failed},
        {"Unprocessable Entity", "422", SyncOutcome::failed},
        {"JWT expired", "401", SyncOutcome::retry},
        {"Not Found", "404", SyncOutcome::retry},
        {"Request Timeout", "408", SyncOutcome::retry},
        {"Too Early", "425", SyncOutcome::retry},
        {"Too Many Requests", "429", SyncOutcome::retry},
        {"Bad Gateway", "502", SyncOutcome::retry},
        {"Could not find the function", "PGRST202", SyncOutcome::retry},
    };
    for (const auto& row : rows)
        EXPECT_EQ(classify(row.message, row.sqlState), row.expected)
            << row.message.toStdString() << " / " << row.sqlState.toStdString();
}

TEST(OutboxPolicy, PermanenceOfMessagesAndSqlStates) {
    struct Row {
        QString message;
        QString sqlState;
        bool permanent;
    };
    const std::vector<Row> rows{
        {"ABCD", {}, true},          // four characters: the shortest code
        {"ABC", {}, false},          // three letters are not a code
        {"A1_2", {}, true},          // digits and underscores after the first letter
        {"1ABCD", {}, false},        // must begin with a letter
        {"_ABCD", {}, false},        // must begin with a letter
        {"ABCD\n", {}, false},       // nothing after the code, not even a newline
        {"ABCd", {}, false},         // upper case only
        {"timeout", {}, false},      // a plain text
        {"boom", "23505", true},     // integrity constraint violation
        {"boom", "22P02", true},     // invalid text representation
        {"boom", "P0001", true},     // raised by a procedure
        {"boom", "42501", true},     // insufficient privilege
        {"boom", "08006", false},    // connection failure
        {"boom", "08000", false},    // connection exception
        {"boom", "40001", false},    // serialization failure
        {"boom", "40P01", false},    // deadlock
        {"boom", "53300", false},    // too many connections
        {"boom", "57014", false},    // query cancelled
        {"boom", "22p02", false},    // lower case is not an SQL state
        {"boom", "2350", false},     // four characters
        {"boom", "235050", false},   // six characters
        {"boom", "503", false},      // an HTTP status
        {"boom", "PGRST116", false}, // a PostgREST code
        {"boom", "23505\n", false},  // nothing after the state either
        {"boom", {}, false},         // no state at all
    };
    for (const auto& row : rows)
        EXPECT_EQ(isPermanentServerError(row.message, row.sqlState), row.permanent)
            << row.message.toStdString() << " / " << row.sqlState.toStdString();
}

TEST(OutboxPolicy, BackoffDoublesFromFiveSecondsAndClampsAtSixty) {
    const std::vector<std::pair<int, std::chrono::seconds>> rows{
        {-5, 5s},
        {-1, 5s},
        {0, 5s},
        {1, 10s},
        {2, 20s},
        {3, 40s},
        {4, 60s},
        {5, 60s},
        {10, 60s},
        {11, 60s},
        {1000, 60s},
        {std::numeric_limits<int>::min(), 5s},
        {std::numeric_limits<int>::max(), 60s},
    };
    for (const auto& [attempt, delay] : rows)
        EXPECT_EQ(backoff(attempt), delay) << attempt;
}

TEST(OutboxPolicy, OutcomeTextForm) {
    EXPECT_EQ(toString(SyncOutcome::conflict), "SyncOutcome.conflict");
    EXPECT_EQ(toString(SyncOutcome::retry), "SyncOutcome.retry");
    EXPECT_EQ(toString(SyncOutcome::failed), "SyncOutcome.failed");
}
