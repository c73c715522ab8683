/*
 * Lists the active products of one business that have fallen to their minimum stock, with how long
 * each will last and how much to buy. One pass over the products table collects pointers to the
 * matching rows, which are then sorted by name. The sales of the period are fetched once for the
 * whole business and looked up per product.
 */
#include "support/backend/restock_procedures.h"

#include "core/json/json_decimal.h"
#include "core/money/decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/report_procedures.h"
#include "support/backend/test_backend.h"

#include <algorithm>
#include <vector>

namespace verallo {

using namespace procedures;

namespace {

// How far back the pace of sales is measured.
constexpr int kSalesDays = 30;

Json restockSuggestions(const Json& params, const RequestContext& context) {
    const Json business = params.value("p_business", Json());
    std::vector<const Json*> low;
    for (const Json& product : context.backend.table(QStringLiteral("products"))) {
        // A row without "is_active" counts as active.
        if (product.value("business_id", Json()) != business ||
            product.value("is_active", true) != Json(true))
            continue;
        const Decimal minimum = decimalFromJson(product.value("min_stock", Json()));
        if (minimum.sign() > 0 && decimalFromJson(product.value("stock_quantity", Json())) <= minimum)
            low.push_back(&product);
    }
    // Names compare byte by byte, so capitals come before small letters; products with equal names
    // keep their table order.
    std::stable_sort(low.begin(), low.end(), [](const Json* a, const Json* b) {
        return (*a)["name"].get<std::string>() < (*b)["name"].get<std::string>();
    });
    const QDateTime now = context.backend.clock().now();
    const SoldFigures month =
        soldFigures(context.backend, qstr(business.get<std::string>()), now.addDays(-kSalesDays), now);
    Json answer = Json::array();
    for (const Json* product : low) {
        const Decimal stock = decimalFromJson(product->value("stock_quantity", Json()));
        const Decimal minimum = decimalFromJson(product->value("min_stock", Json()));
        const auto sold = month.unitsByProduct.find(qstr((*product)["id"].get<std::string>()));
        Json daysLeft = nullptr;
        // Units sold must be above 0 because they are the divisor. With 12 in stock and 45 sold,
        // 12 * 30 / 45 gives 8.0 days; a negative stock counts as 0 days.
        if (sold != month.unitsByProduct.end() && sold->second.sign() > 0)
            daysLeft = number((std::max(stock, Decimal(0)) * Decimal(kSalesDays) / sold->second).round(1));
        // A minimum of 10 with 4 in stock suggests 16. As the stock is at most the minimum here,
        // the suggestion is never below the minimum.
        answer.push_back(Json{{"product_id", (*product)["id"]},
                              {"name", (*product)["name"]},
                              {"unit", product->value("unit", Json("unidad"))},
                              {"stock", number(stock)},
                              {"days_left", daysLeft},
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
