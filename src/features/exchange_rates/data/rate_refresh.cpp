/*
 * Downloads the business's rates, picks one dollar rate and makes it the only cached one. The
 * whole answer is checked and converted before the database is touched, so a malformed answer
 * raises and leaves the old cache as it was.
 */
#include "features/exchange_rates/data/rate_refresh.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/sync/outbox_kinds.h"
#include "features/exchange_rates/data/rate_keys.h"

namespace verallo {

QCoro::Task<> refreshRate(AppDatabase& db, BackendClient& client, QString businessId) {
    const Json answer =
        co_await client.rpc(QStringLiteral("business_rates"), Json{{"p_business", sstr(businessId)}})
            .timeout(kSyncCallLimit);
    // The order matters: indexing a constant JSON object by a missing key is undefined, so
    // `contains` has to come before `answer["rates"]`.
    if (!answer.is_object() || !answer.contains("rates") || !answer["rates"].is_array())
        throw FormatException(QStringLiteral("Rates answer without \"rates\""), qstr(answer.dump()));
    std::optional<Json> kept;
    for (const Json& rate : answer["rates"]) {
        if (!rate.is_object())
            throw FormatException(QStringLiteral("Rate is not an object"), qstr(rate.dump()));
        // The first complete dollar rate wins: of USD with a null value, USD 410 and USD 400, the
        // 410 is kept. The loop still runs to the end, so a later entry that is not an object
        // fails the download.
        if (!kept && rate.value("currency", Json()) == "USD" && !rate.value("value", Json()).is_null() &&
            !rate.value("rate_id", Json()).is_null())
            kept = rate;
    }

    std::optional<CachedRateChanges> row;
    bool stale = false;
    if (kept) {
        const Json& rate = *kept;
        // The fetch time is required because the newest cached rate is found by it; the source's
        // own time may be missing and is then stored as null.
        const auto fetchedAt = parseServerTime(rate.value("fetched_at", Json()));
        if (!fetchedAt)
            throw FormatException(QStringLiteral("Rate without a readable \"fetched_at\""),
                                  qstr(rate.dump()));
        const auto sourceAt = parseServerTime(rate.value("source_timestamp", Json()));
        const Json source = rate.value("source", Json());
        row = CachedRateChanges::insert(
            jsonText(rate["rate_id"]), Decimal::parse(jsonText(rate["value"])),
            source.is_string() ? qstr(source.get<std::string>()) : QStringLiteral("manual"), *fetchedAt,
            sourceAt ? Value<QDateTime>(*sourceAt) : Value<QDateTime>::null());
        // Only a true "stale" says so; a null or any other type reads as fresh rather than failing the
        // refresh.
        const Json flag = rate.value("stale", Json());
        stale = flag.is_boolean() && flag.get<bool>();
    }

    // A copy of the server's: what a power cut takes back, the next refresh brings again.
    co_await db.batch(
        [&](Batch& batch) {
            batch.deleteWhere(db.cachedRates, SqlExpr{});
            // Without a usable rate the table ends up empty and the old flag stays; the current
            // rate looks for a row first, so it does not read the flag then.
            if (row) {
                batch.insert(db.cachedRates, *row);
                batch.insertOnConflictUpdate(db.keyValues, kv::rateStale.entry(stale));
            }
        },
        Durability::Light);
}

} // namespace verallo
