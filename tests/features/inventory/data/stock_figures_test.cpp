/*
 * Runs the pure stock functions over products built in memory: the state of one product, the
 * counts and units of a list, its value at cost, and the filter read from a text parameter.
 * Quantities are given as text and parsed to Decimal, so the expected sums are exact. The figures
 * take a list already reduced to active products, so a test either calls activeProducts first or
 * builds active rows.
 */
#include "features/inventory/data/stock_figures.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Pending is a quantity still to be taken from the stock, so a negative pending adds to what is
// available.
Product product(const char* id, const char* stock, const char* minimum, const char* pending = "0",
                bool active = true) {
    LocalProduct row;
    row.id = QString::fromLatin1(id);
    row.name = row.id;
    row.unit = QStringLiteral("u");
    row.stockQuantity = Decimal::parse(stock);
    row.minStock = Decimal::parse(minimum);
    row.isActive = active;
    return Product(row, Decimal::parse(pending), {});
}

QStringList ids(const QList<Product>& products) {
    QStringList shown;
    for (const Product& p : products)
        shown << p.id();
    return shown;
}

// Available is stock minus pending. Zero or less is Out, even with a minimum set; otherwise at or
// below the minimum is Low. Stock 6, minimum 5, pending 1 leaves 5, which is Low; stock 0 with
// pending -2 leaves 2, also Low rather than Out.
TEST(StockFiguresTest, StateFollowsAvailableStock) {
    struct Case {
        const char* stock;
        const char* minimum;
        const char* pending;
        StockState state;
    } cases[] = {
        {"5", "5", "0", StockState::Low},    {"0", "3", "0", StockState::Out},
        {"-2", "0", "0", StockState::Out},   {"4", "0", "0", StockState::Fine},
        {"6", "5", "0", StockState::Fine},   {"6", "5", "1", StockState::Low},
        {"6", "5", "6", StockState::Out},    {"0", "5", "-2", StockState::Low},
        {"0.5", "0", "0", StockState::Fine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stockStateOf(product("p", c.stock, c.minimum, c.pending)), c.state)
            << c.stock << " min " << c.minimum << " pending " << c.pending;
}

TEST(StockFiguresTest, FiguresCountActiveProductsOnlyAndClampNegativeStock) {
    const QList<Product> all{product("a", "10", "2"), product("b", "-3", "0"), product("c", "2", "2"),
                             product("d", "100", "0", "0", false), product("e", "1.5", "0", "0.5")};
    const QList<Product> active = activeProducts(all);
    EXPECT_EQ(ids(active), (QStringList{"a", "b", "c", "e"}));
    const InventoryFigures figures = inventoryFigures(active);
    EXPECT_EQ(figures.products, 4);
    // 10 for a, 0 for b (its -3 would otherwise eat into the others), 2 for c, and 1.5 - 0.5 = 1
    // for e.
    EXPECT_EQ(figures.units, Decimal::parse("13"));
    EXPECT_EQ(figures.low, 1);
    EXPECT_EQ(figures.out, 1);
    EXPECT_EQ(ids(filteredProducts(active, InventoryFilter::Low)), QStringList{"c"});
    EXPECT_EQ(ids(filteredProducts(active, InventoryFilter::Out)), QStringList{"b"});
    EXPECT_EQ(ids(filteredProducts(active, InventoryFilter::All)), ids(active));
}

TEST(StockFiguresTest, ValueRoundsEachProductAndSkipsMissingCostsAndNegativeStock) {
    const QList<Product> active{product("a", "3", "0"), product("b", "-4", "0"), product("c", "1", "0"),
                                product("d", "2", "0")};
    const std::map<QString, Decimal> costs{{QStringLiteral("a"), Decimal::parse("0.335")},
                                           {QStringLiteral("b"), Decimal::parse("10")},
                                           {QStringLiteral("d"), Decimal::parse("0.005")}};
    // a: 1.005 → 1.01; b: 0 (below zero); c: no cost; d: 0.01.
    EXPECT_EQ(inventoryValue(active, costs), Decimal::parse("1.02"));
    // Each product is rounded before the sum: 0.005 → 0.01 twice gives 0.02, where the plain sum gives 0.01.
    const std::map<QString, Decimal> halves{{QStringLiteral("c"), Decimal::parse("0.005")},
                                            {QStringLiteral("d"), Decimal::parse("0.0025")}};
    // Here a and b have no cost; c gives 1 x 0.005 and d gives 2 x 0.0025.
    EXPECT_EQ(inventoryValue(active, halves), Decimal::parse("0.02"));
}

TEST(StockFiguresTest, FilterParameter) {
    EXPECT_EQ(inventoryFilterFromParam(QStringLiteral("low")), InventoryFilter::Low);
    EXPECT_EQ(inventoryFilterFromParam(QStringLiteral("out")), InventoryFilter::Out);
    // The match is exact and case-sensitive, and an unknown text falls back to the whole list
    // instead of failing.
    for (const char* other : {"", "LOW", "todos", "x"})
        EXPECT_EQ(inventoryFilterFromParam(QLatin1String(other)), InventoryFilter::All) << other;
}

} // namespace
