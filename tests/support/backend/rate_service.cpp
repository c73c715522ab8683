/*
 * Answers the rate refresh request by writing a new USD rate for each of the caller's businesses
 * that follows the market. The value comes from the in-memory "market_rates" table, so a test can
 * set it there beforehand.
 */
#include "support/backend/rate_service.h"

#include "support/backend/outbox_procedures.h"
#include "support/backend/test_backend.h"

#include <QUuid>

namespace verallo {

namespace {

// The first USD row decides; without one, or without a value in it, the rate is 400.
Json marketValue(TestBackend& backend) {
    for (const Json& rate : backend.table(QStringLiteral("market_rates")))
        if (rate.value("currency", Json()) == "USD")
            return rate.value("value", Json(400));
    return Json(400);
}

std::pair<int, Json> refresh(const RequestContext& context) {
    if (context.userId.isEmpty())
        return {401, Json{{"message", "JWT expired"}, {"code", "PGRST301"}}};
    TestBackend& backend = context.backend;
    // Taken once, so every rate written by one request bears the same time.
    const std::string now = sstr(backend.clock().now().toUTC().toString(Qt::ISODateWithMs));
    std::vector<std::string> businesses;
    // Inactive memberships are passed over; one without the "is_active" field counts as active.
    for (const Json& member : backend.table(QStringLiteral("business_members")))
        if (member.value("user_id", Json()) == sstr(context.userId) && member.value("is_active", true))
            businesses.push_back(member.value("business_id", std::string()));
    int refreshed = 0;
    for (const std::string& business : businesses) {
        // Businesses in another mode keep their rate and are not counted. If none is left, the
        // answer is still 200, with "refreshed" at 0.
        if (businessSettings(backend, business).value("usd_rate_mode", Json()) != "auto")
            continue;
        replaceRate(backend, Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                  {"business_id", business},
                                  {"currency_code", "USD"},
                                  {"quote", "CUP"},
                                  {"cup_per_unit", marketValue(backend)},
                                  {"mode", "auto"},
                                  {"source", "eltoque"},
                                  {"source_timestamp", now},
                                  {"fetched_at", now},
                                  {"stale", false}});
        ++refreshed;
    }
    return {200, Json{{"refreshed", refreshed}}};
}

} // namespace

void installRateService(TestBackend& backend) {
    backend.registerRoute(QStringLiteral("POST"), QStringLiteral("/v1/exchange-rate/refresh"), refresh);
}

} // namespace verallo
