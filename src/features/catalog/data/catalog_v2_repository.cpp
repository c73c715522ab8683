/*
 * Turns each catalogue operation into one table query or one remote procedure call on the shared
 * backend client, awaited under the read or write limit. Typed calls convert the JSON answer into
 * records, while the description, discount and theme writes and the theme read hand the JSON on as
 * it came. The only state is the client pointer, so calls do not depend on one another or on their
 * order. Nothing is caught here: a failure travels through the task to whoever awaits it.
 */
#include "features/catalog/data/catalog_v2_repository.h"

#include "core/backend/backend_client.h"
#include "core/json/json_decimal.h"
#include "core/providers.h"

namespace verallo {

namespace {

// Makes blank text an explicit null: "  Calle 5 " is sent as "Calle 5", while "   " and "" are
// both sent as null.
Json trimmedOrNull(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(sstr(trimmed));
}

} // namespace

// The client is borrowed, not owned, so it must outlive the repository and every call still
// waiting for an answer.
CatalogV2Repository::CatalogV2Repository(BackendClient& client) : m_client(&client) {}

// The id is taken by value, as in the other calls, so the coroutine holds its own copy while it is
// suspended.
QCoro::Task<CatalogSettings> CatalogV2Repository::loadSettings(QString businessId) {
    ApiQuery query = m_client->from(QStringLiteral("businesses")).select(QStringLiteral("settings"));
    query.eq(QStringLiteral("id"), sstr(businessId));
    const Json row = co_await query.single().timeout(kReadLimit);
    // Asking a JSON value that is not an object for a key throws, hence the check before reading
    // "settings".
    Json settings = row.is_object() ? row.value("settings", Json()) : Json();
    // A stored null also lands here, because the default above covers only a missing key. The
    // empty object lets the lookups below run and find nothing.
    if (!settings.is_object())
        settings = Json::object();
    CatalogSettings result;
    // A missing, null or non-string description leaves the field empty instead of failing the
    // whole load.
    if (const Json description = settings.value("catalog_description", Json()); description.is_string())
        result.description = qstr(description.get<std::string>());
    result.delivery = DeliveryConfig::fromJson(settings.value("catalog_delivery", Json()));
    co_return result;
}

QCoro::Task<Json> CatalogV2Repository::saveDescription(QString businessId, QString text) {
    co_return co_await m_client
        ->rpc(QStringLiteral("set_catalog_profile"),
              Json{{"p_business", sstr(businessId)}, {"p_description", trimmedOrNull(text)}})
        .timeout(kWriteLimit);
}

QCoro::Task<DeliveryConfig> CatalogV2Repository::saveDelivery(QString businessId, DeliveryConfig config) {
    // Starts as an array so that a configuration without zones sends [] and not null. The zones go
    // out in the order of the list.
    Json zones = Json::array();
    for (const DeliveryZone& zone : config.zones)
        zones.push_back(zone.toJson());
    const Json answer = co_await m_client
                            ->rpc(QStringLiteral("set_catalog_delivery"),
                                  Json{{"p_business", sstr(businessId)},
                                       {"p_delivery_enabled", config.delivery},
                                       {"p_pickup_enabled", config.pickup},
                                       {"p_pickup_address", trimmedOrNull(config.pickupAddress)},
                                       {"p_zones", std::move(zones)}})
                            .timeout(kWriteLimit);
    // The result is built from the answer, not from `config`, so it carries whatever the server
    // changed while storing it.
    co_return DeliveryConfig::fromJson(answer);
}

QCoro::Task<ReviewsPage> CatalogV2Repository::reviews(QString businessId, std::optional<Json> before) {
    Json params{{"p_business", sstr(businessId)}, {"p_limit", kReviewsPage}};
    // The cursor is left out entirely for the first page, not sent as null. A given cursor is
    // passed on unread.
    if (before)
        params["p_before"] = *before;
    const Json answer =
        co_await m_client->rpc(QStringLiteral("list_reviews"), std::move(params)).timeout(kReadLimit);
    co_return ReviewsPage::fromJson(answer);
}

QCoro::Task<std::optional<ProductDiscount>> CatalogV2Repository::loadDiscount(QString productId) {
    ApiQuery query = m_client->from(QStringLiteral("products"))
                         .select(QStringLiteral("discount_kind, discount_value, discount_ends_on"));
    query.eq(QStringLiteral("id"), sstr(productId));
    const Json row = co_await query.single().timeout(kReadLimit);
    co_return ProductDiscount::fromRow(row);
}

QCoro::Task<Json> CatalogV2Repository::setDiscount(QString businessId, QString productId,
                                                   std::optional<ProductDiscount> discount,
                                                   bool confirmBelowCost) {
    Json params = Json::object();
    // The confirmation is sent only when given; otherwise the key is absent, not false.
    if (confirmBelowCost)
        params["p_confirm_below_cost"] = true;
    params["p_business"] = sstr(businessId);
    params["p_product"] = sstr(productId);
    // Removing a discount uses the same procedure: the kind, value and end date keys stay in the
    // call, all three null.
    params["p_kind"] = discount ? Json(sstr(discountKindCode(discount->kind))) : Json(nullptr);
    // The exact decimal text: a percentage like 33.333 or a price in cents must reach the server as typed.
    params["p_value"] = discount ? decimalToJson(discount->value) : Json(nullptr);
    // Null covers two cases: no discount at all, and a discount without an end date.
    params["p_ends_on"] = discount && discount->endsOn ? Json(sstr(ymd(*discount->endsOn))) : Json(nullptr);
    co_return co_await m_client->rpc(QStringLiteral("set_product_discount"), std::move(params))
        .timeout(kWriteLimit);
}

QCoro::Task<Json> CatalogV2Repository::loadTheme(QString businessId) {
    co_return co_await m_client
        ->rpc(QStringLiteral("get_catalog_theme"), Json{{"p_business", sstr(businessId)}})
        .timeout(kReadLimit);
}

QCoro::Task<Json> CatalogV2Repository::saveTheme(QString businessId, std::optional<Json> theme) {
    // The theme is moved out only when there is one; none becomes an explicit null.
    co_return co_await m_client
        ->rpc(QStringLiteral("set_catalog_theme"),
              Json{{"p_business", sstr(businessId)}, {"p_theme", theme ? std::move(*theme) : Json(nullptr)}})
        .timeout(kWriteLimit);
}

const Provider<std::shared_ptr<CatalogV2Repository>> catalogV2Provider{
    "catalogV2", [](Ref& ref) -> std::shared_ptr<CatalogV2Repository> {
        return std::make_shared<CatalogV2Repository>(*ref.watch(backendProvider));
    }};

} // namespace verallo
