/*
 * Works out a product's CUP cost and price and writes them straight into its row. A purchase goes
 * through recordPurchase, which asks costMethod how to value it, updates the row and then appends
 * to product_cost_history. A rate change goes through repriceForRate instead, which recalculates
 * from the amounts in product_fx and adds no history entry.
 */
#include "support/backend/cost_rules.h"

#include "core/json/json_decimal.h"
#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

namespace verallo::costs {

using namespace procedures;

QString costMethod(TestBackend& backend, const QString& businessId) {
    for (const Json& business : backend.table(QStringLiteral("businesses")))
        if (business.value("id", Json()) == sstr(businessId)) {
            // Missing settings read as null, so they are checked to be an object before a key is
            // read; an unknown business ends at the default too.
            const Json settings = business.value("settings", Json());
            if (settings.is_object() && settings.value("cost_method", Json()) == Json("last"))
                return QStringLiteral("last");
        }
    return QStringLiteral("average");
}

void recordPurchase(TestBackend& backend, Json& product, const Purchase& purchase) {
    const QString business = qstr(product.value("business_id", std::string()));
    const Decimal onHand = decimalFromJson(product.value("stock_quantity", Json(0)));
    const Decimal before = decimalFromJson(product.value("cost_cup", Json(0)));
    // Averaging needs a cost to average with: a product bought before without one takes what was paid.
    const bool average =
        costMethod(backend, business) == QLatin1String("average") && onHand.sign() > 0 && before.sign() > 0;
    // With 3 units at 100 on hand and 4 bought at 110, 740 / 7 is cut to 105.714285 and rounded to
    // 105.71. If the stock already included this purchase, its units would be counted twice.
    product["cost_cup"] = number(average ? ((onHand * before + purchase.quantity * purchase.unitCostCup) /
                                            (onHand + purchase.quantity))
                                               .truncate(6)
                                               .round(2)
                                         : purchase.unitCostCup);
    product["updated_at"] = nowIso(backend);
    addToHistory(backend, product, purchase);
}

void addToHistory(TestBackend& backend, const Json& product, const Purchase& purchase) {
    backend.table(QStringLiteral("product_cost_history"))
        .push_back(Json{{"product_id", product["id"]},
                        {"at", nowIso(backend)},
                        {"quantity", number(purchase.quantity)},
                        {"unit_cost_cup", number(purchase.unitCostCup)},
                        {"cost_amount", purchase.costAmount},
                        {"cost_currency", purchase.costCurrency},
                        {"source", purchase.source},
                        {"supplier", purchase.supplier}});
}

void repriceForRate(TestBackend& backend, const std::string& businessId, const std::string& currency,
                    const Decimal& cupPerUnit) {
    // A zero or negative rate would turn prices and costs into zero or negative amounts, so it
    // changes nothing.
    if (cupPerUnit.sign() <= 0)
        return;
    const auto amountIn = [&currency](const Json& fx, const char* currencyKey,
                                      const char* amountKey) -> std::optional<Decimal> {
        // A missing currency reads as null, which equals no currency code, so that amount is left
        // alone.
        if (fx.value(currencyKey, Json()) != Json(currency) || fx.value(amountKey, Json()).is_null())
            return std::nullopt;
        return decimalFromJson(fx[amountKey]);
    };
    for (const Json& fx : backend.table(QStringLiteral("product_fx"))) {
        if (fx.value("business_id", Json()) != Json(businessId))
            continue;
        Json* product = productRow(backend, qstr(businessId), qstr(fx.value("product_id", std::string())));
        if (!product)
            continue;
        // Price and cost are matched separately: a product priced in one currency and bought in
        // another follows each rate for its own half.
        const std::optional<Decimal> price = amountIn(fx, "price_currency", "price_amount");
        const std::optional<Decimal> cost = amountIn(fx, "cost_currency", "cost_amount");
        // At a rate of 120, a price of 3.33 gives 399.6 and is stored as 400.
        if (price)
            (*product)["price_cup"] = number((*price * cupPerUnit).round(0));
        if (cost)
            (*product)["cost_cup"] = number((*cost * cupPerUnit).round(2));
        if (price || cost)
            (*product)["updated_at"] = nowIso(backend);
    }
}

} // namespace verallo::costs
