#include "features/catalog/data/catalog_v2_repository.h"

#include "core/backend/backend_client.h"
#include "core/providers.h"

namespace verallo {

CatalogV2Repository::CatalogV2Repository(BackendClient& client) : m_client(&client) {}

QCoro::Task<std::optional<ProductDiscount>> CatalogV2Repository::loadDiscount(QString productId) {
    ApiQuery query = m_client->from(QStringLiteral("products"))
                         .select(QStringLiteral("discount_kind, discount_value, discount_ends_on"));
    query.eq(QStringLiteral("id"), sstr(productId));
    const Json row = co_await query.single().timeout(kDiscountReadLimit);
    co_return ProductDiscount::fromRow(row);
}

QCoro::Task<Json> CatalogV2Repository::setDiscount(QString businessId, QString productId,
                                                   std::optional<ProductDiscount> discount,
                                                   bool confirmBelowCost) {
    Json params{{"p_business", sstr(businessId)},
                {"p_product", sstr(productId)},
                {"p_kind", discount ? Json(sstr(discountKindCode(discount->kind))) : Json(nullptr)},
                // The procedure's value is a floating-point number; a percentage or a price in CUP keeps its
                // cents through a double.
                {"p_value", discount ? Json(discount->value.toDouble()) : Json(nullptr)},
                {"p_ends_on", discount && discount->endsOn
                                  ? Json(sstr(discount->endsOn->toString(QStringLiteral("yyyy-MM-dd"))))
                                  : Json(nullptr)}};
    if (confirmBelowCost)
        params["p_confirm_below_cost"] = true;
    co_return co_await m_client->rpc(QStringLiteral("set_product_discount"), std::move(params))
        .timeout(kDiscountWriteLimit);
}

const Provider<std::shared_ptr<CatalogV2Repository>> catalogV2Provider{
    "catalogV2", [](Ref& ref) -> std::shared_ptr<CatalogV2Repository> {
        return std::make_shared<CatalogV2Repository>(*ref.watch(backendProvider));
    }};

} // namespace verallo
