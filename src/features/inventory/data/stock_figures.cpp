/*
 * Works out what the inventory shows from a list of products: states, filtered lists, totals and
 * value. `stockStateOf` is the single place that tells out, low and fine apart, and both the
 * filter and the counts go through it, so a list filtered by low is as long as the low count. The
 * functions keep no state of their own.
 */
#include "features/inventory/data/stock_figures.h"

#include "core/money/money.h"

#include <algorithm>

namespace verallo {

namespace {

// A product oversold to -3 counts as 0 units, so it does not lower the total or the value of the
// others.
Decimal heldUnits(const Product& product) {
    const Decimal available = product.availableStock();
    return available.sign() > 0 ? available : Decimal(0);
}

} // namespace

StockState stockStateOf(const Product& product) {
    // This test comes first so that a product with nothing available is out even when isLow()
    // holds for it too.
    if (product.availableStock().sign() <= 0)
        return StockState::Out;
    return product.isLow() ? StockState::Low : StockState::Fine;
}

InventoryFilter inventoryFilterFromParam(const QString& param) {
    if (param == QLatin1String("low"))
        return InventoryFilter::Low;
    if (param == QLatin1String("out"))
        return InventoryFilter::Out;
    return InventoryFilter::All;
}

QList<Product> activeProducts(const QList<Product>& products) {
    QList<Product> active;
    std::copy_if(products.begin(), products.end(), std::back_inserter(active),
                 [](const Product& product) { return product.row().isActive; });
    return active;
}

QList<Product> filteredProducts(const QList<Product>& active, InventoryFilter filter) {
    if (filter == InventoryFilter::All)
        return active;
    // All has returned above, so what is not Low here is Out.
    const StockState kept = filter == InventoryFilter::Low ? StockState::Low : StockState::Out;
    QList<Product> shown;
    std::copy_if(active.begin(), active.end(), std::back_inserter(shown),
                 [kept](const Product& product) { return stockStateOf(product) == kept; });
    return shown;
}

InventoryFigures inventoryFigures(const QList<Product>& active) {
    InventoryFigures figures;
    figures.products = int(active.size());
    for (const Product& product : active) {
        figures.units = figures.units + heldUnits(product);
        switch (stockStateOf(product)) {
        case StockState::Out:
            ++figures.out;
            break;
        case StockState::Low:
            ++figures.low;
            break;
        case StockState::Fine:
            break;
        }
    }
    return figures;
}

Decimal inventoryValue(const QList<Product>& active, const std::map<QString, Decimal>& costs) {
    Decimal value;
    for (const Product& product : active) {
        const auto cost = costs.find(product.id());
        // Rounding is done per product, before adding: three products of 1 unit at 0.334 give 0.33
        // each and 0.99 in all, where rounding the sum 1.002 would give 1.00.
        if (cost != costs.end())
            value = value + Money::round(heldUnits(product) * cost->second);
    }
    return value;
}

} // namespace verallo
