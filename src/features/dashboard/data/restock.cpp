#include "features/dashboard/data/restock.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

namespace {

constexpr Millis kRestockLimit{20000};

QString textOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw FormatException(QStringLiteral("A restock suggestion's \"%1\" is not a text").arg(key));
    return qstr(it->get<std::string>());
}

QCoro::Task<QList<RestockSuggestion>> readRestock(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        co_return QList<RestockSuggestion>{};
    const Json answer =
        co_await backend
            ->rpc(QStringLiteral("restock_suggestions"), Json{{"p_business", sstr(membership->businessId())}})
            .timeout(kRestockLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("restock_suggestions did not answer a list"));
    QList<RestockSuggestion> suggestions;
    for (const Json& row : answer)
        suggestions.append(RestockSuggestion::fromJson(row));
    co_return suggestions;
}

} // namespace

RestockSuggestion RestockSuggestion::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A restock suggestion is not an object"));
    RestockSuggestion suggestion;
    suggestion.name = textOf(map, "name");
    suggestion.suggestedQty = Money::parse(map.value("suggested_qty", Json()));
    suggestion.unit = textOf(map, "unit");
    return suggestion;
}

const FutureProvider<QList<RestockSuggestion>> restockProvider{"restock", readRestock, Lifetime::autoDispose};

} // namespace verallo
