#include "support/backend/restock_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <algorithm>
#include <vector>

namespace verallo {

using namespace procedures;

namespace {

Json restockSuggestions(const Json& params, const RequestContext& context) {
    const Json business = params.value("p_business", Json());
    std::vector<const Json*> low;
    for (const Json& product : context.backend.table(QStringLiteral("products"))) {
        if (product.value("business_id", Json()) != business ||
            product.value("is_active", true) != Json(true))
            continue;
        const Decimal minimum = decimalFromJson(product.value("min_stock", Json()));
        if (minimum.sign() > 0 && decimalFromJson(product.value("stock_quantity", Json())) <= minimum)
            low.push_back(&product);
    }
    std::stable_sort(low.begin(), low.end(), [](const Json* a, const Json* b) {
        return (*a)["name"].get<std::string>() < (*b)["name"].get<std::string>();
    });
    Json answer = Json::array();
    for (const Json* product : low) {
        const Decimal stock = decimalFromJson(product->value("stock_quantity", Json()));
        const Decimal minimum = decimalFromJson(product->value("min_stock", Json()));
        answer.push_back(Json{{"product_id", (*product)["id"]},
                              {"name", (*product)["name"]},
                              {"unit", product->value("unit", Json("unidad"))},
                              {"stock", number(stock)},
                              {"suggested_qty", number(minimum * Decimal(2) - stock)}});
    }
    return answer;
}

} // namespace

void installRestockProcedures(TestBackend& backend) {
    backend.registerProcedure(QStringLiteral("restock_suggestions"), ProcedureParams{{"p_business"}},
                              restockSuggestions, Access::Admin);
}

} // namespace verallo
