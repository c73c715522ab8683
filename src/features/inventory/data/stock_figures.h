#pragma once

#include "core/money/decimal.h"
#include "features/products/data/product.h"

#include <QList>
#include <QString>

#include <map>

namespace verallo {

// A product's stock state as the inventory shows it; out of stock wins over low.
enum class StockState { Out, Low, Fine };

StockState stockStateOf(const Product& product);

// Which products the inventory list keeps.
enum class InventoryFilter { All, Low, Out };

// "low" and "out" preselect their filter; any other text, or none, keeps every product.
InventoryFilter inventoryFilterFromParam(const QString& param);

// The inventory's counts over the active products; they do not depend on the filter.
struct InventoryFigures {
    int products = 0;
    // Σ max(0, available): a product below zero owes nothing to the count.
    Decimal units;
    int low = 0;
    int out = 0;

    bool operator==(const InventoryFigures& other) const = default;
};

// The active products in the order of `products`.
QList<Product> activeProducts(const QList<Product>& products);
// Of `active`, those `filter` keeps, in their order.
QList<Product> filteredProducts(const QList<Product>& active, InventoryFilter filter);
InventoryFigures inventoryFigures(const QList<Product>& active);
// Σ round2(max(0, available) × cost); a product without a cost adds 0.
Decimal inventoryValue(const QList<Product>& active, const std::map<QString, Decimal>& costs);

} // namespace verallo
