#include "features/sales/data/sale_catalogue.h"

#include "features/sales/data/sales_repository.h"
#include "support/sample_products.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

QStringList names(const SaleCatalogue& catalogue, const std::vector<int>& positions) {
    QStringList shown;
    for (const int position : positions)
        shown << catalogue.products()[position].name();
    return shown;
}

QStringList names(const QList<Product>& products) {
    QStringList shown;
    for (const Product& product : products)
        shown << product.name();
    return shown;
}

// The mirror's order is the database's byte order of the names.
QList<Product> shop() {
    return makeProducts({
        {.id = QStringLiteral("cafe"), .name = QStringLiteral("Café"), .category = QStringLiteral("c1")},
        {.id = QStringLiteral("pan"), .name = QStringLiteral("Pan"), .sku = QStringLiteral(" 7501AB ")},
        {.id = QStringLiteral("zumo"), .name = QStringLiteral("Zumo"), .category = QStringLiteral("c1")},
        {.id = QStringLiteral("agua"), .name = QStringLiteral("agua")},
        {.id = QStringLiteral("old"),
         .name = QStringLiteral("Aceite"),
         .sku = QStringLiteral("7501ab"),
         .active = false},
        {.id = QStringLiteral("arbol"), .name = QStringLiteral("Árbol de Navidad")},
    });
}

} // namespace

TEST(SaleCatalogueTest, EachOrderOfTheChips) {
    SaleCatalogue catalogue(shop());
    // "az": lower-cased UTF-16 order puts the accented initial after "z".
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, {})),
              (QStringList{"agua", "Café", "Pan", "Zumo", "Árbol de Navidad"}));
    // No sales yet: "top" and "fav" read as "az".
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::TopSellers, {}, {})),
              names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, {})));

    catalogue.setSoldCounts(soldCounts(QList<QList<SoldItem>>{
        {{QStringLiteral("pan"), Decimal(2)}, {QStringLiteral("zumo"), Decimal::parse("0.5")}},
        {{QStringLiteral("zumo"), Decimal(3)}, {QStringLiteral("cafe"), Decimal::parse("3.5")}}}));
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::TopSellers, {}, {})),
              (QStringList{"Café", "Zumo", "Pan", "agua", "Árbol de Navidad"}));

    // Favourites first, each group as "top".
    catalogue.setFavourites({QStringLiteral("arbol"), QStringLiteral("pan")});
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Favourites, {}, {})),
              (QStringList{"Pan", "Árbol de Navidad", "Café", "Zumo", "agua"}));
}

TEST(SaleCatalogueTest, OnlyActiveProductsOfTheCategoryThatHoldTheFoldedText) {
    const SaleCatalogue catalogue(shop());
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, QStringLiteral("  ARBOL "), {})),
              QStringList{"Árbol de Navidad"});
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, QStringLiteral("7501"), {})),
              QStringList{"Pan"});
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, QStringLiteral("c1"))),
              (QStringList{"Café", "Zumo"}));
}

TEST(SaleCatalogueTest, AnExactCodeIsTheFirstActiveProductWithThatCodeInAnyCaseAndBlanks) {
    const SaleCatalogue catalogue(shop());
    ASSERT_TRUE(catalogue.exactCode(QStringLiteral("7501AB ")));
    EXPECT_EQ(catalogue.products()[*catalogue.exactCode(QStringLiteral("7501AB "))].id(), "pan");
    EXPECT_FALSE(catalogue.exactCode(QStringLiteral("7501")));
    EXPECT_FALSE(catalogue.exactCode(QString()));
}

TEST(SaleCatalogueTest, QuickProductsAreSixTopSellersThenActiveProductsByNameTwelveInAll) {
    QList<SampleProduct> samples;
    for (int i = 0; i < 20; ++i)
        samples.append({.id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                        .name = QStringLiteral("Producto %1").arg(i, 2, 10, QLatin1Char('0')),
                        .active = i != 1});
    SaleCatalogue catalogue(makeProducts(samples));
    EXPECT_EQ(names(catalogue.quickProducts()).first(), "Producto 00");
    EXPECT_EQ(catalogue.quickProducts().size(), 12);
    EXPECT_FALSE(names(catalogue.quickProducts()).contains("Producto 01"));

    QList<SoldItem> sale;
    for (int i = 19; i >= 1; --i)
        sale.append({QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), Decimal(i)});
    catalogue.setSoldCounts(soldCounts(QList<QList<SoldItem>>{sale}));
    // The six best sellers, then the first active products by name; the inactive best seller never shows.
    EXPECT_EQ(names(catalogue.quickProducts()),
              (QStringList{"Producto 19", "Producto 18", "Producto 17", "Producto 16", "Producto 15",
                           "Producto 14", "Producto 00", "Producto 02", "Producto 03", "Producto 04",
                           "Producto 05", "Producto 06"}));
}
