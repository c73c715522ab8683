#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QString>

#include <optional>

namespace verallo {

class TestBackend;

// How the server values what a shop buys, shared by every procedure that brings goods in (receive_goods,
// register_stock_entry, create_product) and by every rate change.
namespace costs {

// The business's cost method as set_cost_method keeps it in its "settings": "last" or "average" (the
// default, also for anything else stored there).
QString costMethod(TestBackend& backend, const QString& businessId);

// One purchase of a product, as its cost history lists it.
struct Purchase {
    Decimal quantity;
    Decimal unitCostCup;
    // What was paid in the purchase's own currency, when it was not CUP.
    Json costAmount = nullptr;
    Json costCurrency = nullptr;
    // "receipt", "entry", or "initial" for the cost the product was created with.
    const char* source = "receipt";
    // The supplier's name, or null.
    Json supplier = nullptr;
};

// Records `purchase` of `product`, before its units are added to the stock: the product's cost becomes the
// unit cost under "last", or under "average" the average over the units on hand and those bought (the unit
// cost when nothing is on hand or the product had no cost yet), rounded to cents; and the purchase joins
// the product's cost history.
void recordPurchase(TestBackend& backend, Json& product, const Purchase& purchase);

// Only the cost history's entry for `purchase`, now (the cost a product was created with).
void addToHistory(TestBackend& backend, const Json& product, const Purchase& purchase);

// The business's foreign-currency prices (table "product_fx") follow a new rate of `currency`: a price kept
// in that currency gives the product's CUP price at whole pesos, a cost kept in it the CUP cost at cents, as
// the product form converts them.
void repriceForRate(TestBackend& backend, const std::string& businessId, const std::string& currency,
                    const Decimal& cupPerUnit);

} // namespace costs

} // namespace verallo
