/*
 * Adds up queued sales in one pass over the outbox operations. Each operation has to pass the kind
 * and status test, then yield a JSON object, a time within the range and a readable total; failing
 * one of these skips it without stopping the pass.
 */
#include "core/cache/pending_sales.h"

#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/time/business_time.h"

#include <optional>

namespace verallo {

namespace {

// The object test comes first because value() throws on other JSON types. A missing key and a key
// holding null look the same to the caller.
Json valueOf(const Json& object, const char* key) {
    return object.is_object() ? object.value(key, Json(nullptr)) : Json(nullptr);
}

QDateTime saleTime(const OutboxOp& op, const Json& payload) {
    const Json soldAt = valueOf(payload, "p_sold_at");
    if (soldAt.is_string()) {
        const QDateTime parsed = QDateTime::fromString(qstr(soldAt.get<std::string>()), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    return op.createdAt;
}

// Lines are rounded before they are summed: 1.333 × 2.50 = 3.3325 becomes 3.33, a line discount of
// 0.33 leaves 3.00, and an order discount of 1.00 gives 2.00.
std::optional<Decimal> saleTotal(const Json& payload) {
    try {
        Decimal total;
        const Json items = valueOf(payload, "p_items");
        if (items.is_array()) {
            for (const Json& item : items) {
                const Decimal line = Money::parse(valueOf(item, "quantity")) *
                                     Money::parse(valueOf(item, "expected_unit_price_cup"));
                total += Money::round(line, 2) - Money::parse(valueOf(item, "discount_cup"));
            }
        }
        return total - Money::parse(valueOf(payload, "p_discount_cup"));
    } catch (const VeralloError&) {
        // The sale is listed without a total rather than hiding the list.
        qCWarning(lcSync).noquote() << "queued sale without a readable total:"
                                    << errorLogText(std::current_exception());
        return std::nullopt;
    }
}

} // namespace

PendingSales pendingSales(const QList<OutboxOp>& ops, const QDateTime& start, const QDateTime& end) {
    PendingSales result;
    for (const OutboxOp& op : ops) {
        if (op.kind != QLatin1String("create_sale") ||
            (op.status != OutboxStatus::Pending && op.status != OutboxStatus::Syncing))
            continue;
        // With exceptions off, broken JSON gives a discarded value, which is not an object and so
        // is skipped.
        const Json payload = Json::parse(sstr(op.payload), nullptr, false);
        if (!payload.is_object())
            continue;
        const QDateTime wall = toBusinessWall(saleTime(op, payload));
        // The end is excluded, so a sale exactly at midnight falls into one of two adjoining days,
        // not both.
        if (!wall.isValid() || wall < start || wall >= end)
            continue;
        const std::optional<Decimal> total = saleTotal(payload);
        // Left out of the count as well, so count and total cover the same sales.
        if (!total)
            continue;
        ++result.count;
        result.total += *total;
    }
    return result;
}

} // namespace verallo
