/*
 * Asks the server which products to order again and turns its answer into typed suggestions behind
 * restockProvider. readRestock takes its rows from adviceRows, which runs a named procedure for an
 * administrator and gives anybody else an empty array without calling the server; fromJson then
 * converts each row. A single malformed row throws, so the whole list fails instead of coming back
 * shorter.
 */
#include "features/dashboard/data/restock.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

namespace {

// Each advice procedure may take this long.
constexpr Millis kRestockLimit{20000};

QString nameOf(const Json& map) {
    const auto it = map.find("name");
    if (it == map.end() || it->is_null())
        return {};
    // A number such as 42 becomes the text "42".
    return it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump());
}

QString textOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw FormatException(QStringLiteral("A restock suggestion's \"%1\" is not a text").arg(key));
    return qstr(it->get<std::string>());
}

QCoro::Task<QList<RestockSuggestion>> readRestock(Ref& ref) {
    const Json answer = co_await adviceRows(ref, QStringLiteral("restock_suggestions"));
    QList<RestockSuggestion> suggestions;
    for (const Json& row : answer)
        suggestions.append(RestockSuggestion::fromJson(row));
    co_return suggestions;
}

} // namespace

// The procedure's name comes by value, so the coroutine's own copy is still there for the error
// text after the waits.
QCoro::Task<Json> adviceRows(Ref& ref, QString procedure) {
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return Json::array();
    Json answer = co_await backend->rpc(procedure, Json{{"p_business", sstr(membership->businessId())}})
                      .timeout(kRestockLimit);
    if (!answer.is_array())
        throw FormatException(procedure + QStringLiteral(" did not answer a list"));
    co_return answer;
}

RestockSuggestion RestockSuggestion::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A restock suggestion is not an object"));
    RestockSuggestion suggestion;
    suggestion.name = nameOf(map);
    suggestion.suggestedQty = Money::parse(map.value("suggested_qty", Json()));
    suggestion.unit = textOf(map, "unit");
    suggestion.stock = Money::parse(map.value("stock", Json()));
    // A missing key counts as null and leaves daysLeft empty; any other value must parse.
    const Json days = map.value("days_left", Json());
    if (!days.is_null())
        suggestion.daysLeft = Money::parse(days);
    return suggestion;
}

const FutureProvider<QList<RestockSuggestion>> restockProvider{"restock", readRestock, Lifetime::autoDispose};

} // namespace verallo
