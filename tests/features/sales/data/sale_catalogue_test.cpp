/*
 * Checks how a SaleCatalogue sorts, filters and looks up products, first against hand-written
 * lists for a small shop and then against itself, since a catalogue derived from an earlier one
 * must answer like one built from nothing. A test makes the catalogue from a product list, may
 * hand it sold counts and favourites, and then asks for visible(), quickProducts() or exactCode().
 * visible() and exactCode() answer with positions in products(), so the tests turn positions into
 * names or ids before comparing them with expected products.
 */
#include "features/sales/data/sale_catalogue.h"

#include "features/sales/data/sales_repository.h"
#include "support/sample_products.h"
#include "support/shop_changes.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The positions must come from this same catalogue, because each one indexes its own products().
// Their order is kept, so a comparison checks the sorting as well as the selection.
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
    // Pan and Aceite hold the same code once case and outer blanks are ignored, but Aceite is
    // inactive, so every list and code lookup below has to pass it over.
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

// What the new-sale screen can ask of a catalogue, for comparing two of them.
void expectSameAnswers(const SaleCatalogue& built, const SaleCatalogue& fresh, const std::string& when) {
    // Positions mean the same in both catalogues only if the products match, so a mismatch ends
    // this helper at once. It ends the helper alone: the caller has to look at HasFailure() to
    // stop as well.
    ASSERT_EQ(built.products(), fresh.products()) << when;
    EXPECT_EQ(built.quickProducts(), fresh.quickProducts()) << when;
    for (const Product& product : fresh.products())
        EXPECT_EQ(built.indexOf(product.id()), fresh.indexOf(product.id())) << when;
    for (const char* code : {"ab0", " AB1", "AB2 ", "ab4", "zz"})
        EXPECT_EQ(built.exactCode(QString::fromLatin1(code)), fresh.exactCode(QString::fromLatin1(code)))
            << when << " code " << code;
    // A missing category lets every category through, while an empty string is a value that is
    // present, so the two are compared as separate filters.
    const std::optional<QString> categories[] = {std::nullopt, QString(), QStringLiteral("c2")};
    // With three sorts, three searches and three categories, each call compares 27 visible lists
    // besides the three plain orders.
    for (const SaleSort sort : {SaleSort::Favourites, SaleSort::TopSellers, SaleSort::Alphabetical}) {
        EXPECT_EQ(built.order(sort), fresh.order(sort)) << when << " sort " << int(sort);
        for (const QString& search : {QString(), QStringLiteral("pan"), QStringLiteral("a")})
            for (const std::optional<QString>& category : categories)
                EXPECT_EQ(built.visible(sort, search, category), fresh.visible(sort, search, category))
                    << when << " sort " << int(sort) << " search \"" << search.toStdString() << "\"";
    }
}

} // namespace

// One catalogue goes through all three states. The top order is asked for before the sold counts
// arrive and again afterwards, so an order worked out earlier must not outlive the setter.
TEST(SaleCatalogueTest, EachOrderOfTheChips) {
    SaleCatalogue catalogue(shop());
    // "az": lower-cased UTF-16 order puts the accented initial after "z".
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, {})),
              (QStringList{"agua", "Café", "Pan", "Zumo", "Árbol de Navidad"}));
    // No sales yet: "top" and "fav" read as "az".
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::TopSellers, {}, {})),
              names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, {})));

    // Counts add up across sales: Zumo gets 0.5 + 3 = 3.5, level with Café's 3.5 and ahead of
    // Pan's 2. The tie falls back to the alphabetical order, as do the unsold agua and Árbol de
    // Navidad.
    catalogue.setSoldCounts(soldCounts(QList<QList<SoldItem>>{
        {{QStringLiteral("pan"), Decimal(2)}, {QStringLiteral("zumo"), Decimal::parse("0.5")}},
        {{QStringLiteral("zumo"), Decimal(3)}, {QStringLiteral("cafe"), Decimal::parse("3.5")}}}));
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::TopSellers, {}, {})),
              (QStringList{"Café", "Zumo", "Pan", "agua", "Árbol de Navidad"}));

    // Favourites first, each group as "top".
    catalogue.setFavourites({QStringLiteral("arbol"), QStringLiteral("pan")});
    // Pan leads with 2 sold against none for Árbol de Navidad, although setFavourites() named it
    // second: the order of the favourites list does not count.
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Favourites, {}, {})),
              (QStringList{"Pan", "Árbol de Navidad", "Café", "Zumo", "agua"}));
}

TEST(SaleCatalogueTest, OnlyActiveProductsOfTheCategoryThatHoldTheFoldedText) {
    const SaleCatalogue catalogue(shop());
    // The search drops outer blanks and ignores both case and accents, so "ARBOL" finds "Árbol".
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, QStringLiteral("  ARBOL "), {})),
              QStringList{"Árbol de Navidad"});
    // The text is also looked for inside the code, where a part is enough. Aceite's code holds it
    // too but stays out as inactive.
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, QStringLiteral("7501"), {})),
              QStringList{"Pan"});
    EXPECT_EQ(names(catalogue, catalogue.visible(SaleSort::Alphabetical, {}, QStringLiteral("c1"))),
              (QStringList{"Café", "Zumo"}));
}

TEST(SaleCatalogueTest, AnExactCodeIsTheFirstActiveProductWithThatCodeInAnyCaseAndBlanks) {
    const SaleCatalogue catalogue(shop());
    // Stops the test before the optional is dereferenced below, should nothing be found.
    ASSERT_TRUE(catalogue.exactCode(QStringLiteral("7501AB ")));
    EXPECT_EQ(catalogue.products()[*catalogue.exactCode(QStringLiteral("7501AB "))].id(), "pan");
    // A part of a code finds nothing here, unlike in visible(), where the same "7501" finds Pan.
    EXPECT_FALSE(catalogue.exactCode(QStringLiteral("7501")));
    EXPECT_FALSE(catalogue.exactCode(QString()));
}

TEST(SaleCatalogueTest, QuickProductsAreSixTopSellersThenActiveProductsByNameTwelveInAll) {
    QList<SampleProduct> samples;
    // The numbers are padded to two digits so that the order of the names is the order of the
    // numbers; unpadded, "Producto 10" would come before "Producto 2".
    for (int i = 0; i < 20; ++i)
        samples.append({.id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                        .name = QStringLiteral("Producto %1").arg(i, 2, 10, QLatin1Char('0')),
                        .active = i != 1});
    SaleCatalogue catalogue(makeProducts(samples));
    EXPECT_EQ(names(catalogue.quickProducts()).first(), "Producto 00");
    // With nothing sold, the list is still filled to twelve from the 19 active products by name.
    EXPECT_EQ(catalogue.quickProducts().size(), 12);
    EXPECT_FALSE(names(catalogue.quickProducts()).contains("Producto 01"));

    QList<SoldItem> sale;
    // Product i sells i units and Producto 00 none, which sets the sales order against the name
    // order: 19 to 14 take the six top places, then 00 and 02 to 06 fill the rest, passing over
    // the inactive 01.
    for (int i = 19; i >= 1; --i)
        sale.append({QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), Decimal(i)});
    catalogue.setSoldCounts(soldCounts(QList<QList<SoldItem>>{sale}));
    // The six best sellers, then the first active products by name; the inactive best seller never shows.
    EXPECT_EQ(names(catalogue.quickProducts()),
              (QStringList{"Producto 19", "Producto 18", "Producto 17", "Producto 16", "Producto 15",
                           "Producto 14", "Producto 00", "Producto 02", "Producto 03", "Producto 04",
                           "Producto 05", "Producto 06"}));
}

// Each catalogue comes from the one before, as the screen builds it after every refresh, with sales and
// favourites naming products that come and go.
TEST(SaleCatalogueTest, BuiltFromThePreviousOneAnswersAsAFreshOneAfterRandomChanges) {
    // The fixed seed gives the same generator sequence in every run, so a failing round can be
    // reproduced.
    std::mt19937 random(1948);
    int nextId = 0;
    QList<Product> shop = collidingShop();
    // p03 and p10 tie at 2, p05 stands at -1 and p06 at 0, so ties and counts that are not
    // positive are compared too.
    const QHash<QString, Decimal> sold = soldCounts(
        QList<QList<SoldItem>>{{{QStringLiteral("p03"), Decimal(2)}, {QStringLiteral("n2"), Decimal(5)}},
                               {{QStringLiteral("p10"), Decimal(2)},
                                {QStringLiteral("p05"), Decimal(-1)},
                                {QStringLiteral("p06"), Decimal(0)}}});
    const QStringList favourites{QStringLiteral("p07"), QStringLiteral("n1"), QStringLiteral("p00")};
    const auto fresh = [&](const QList<Product>& products) {
        SaleCatalogue catalogue(products);
        catalogue.setSoldCounts(sold);
        catalogue.setFavourites(favourites);
        return catalogue;
    };
    // Counts and favourites are set once, before the loop. The constructor that takes the previous
    // catalogue has to carry them over, as fresh() sets them anew each round.
    SaleCatalogue built(shop);
    built.setSoldCounts(sold);
    built.setFavourites(favourites);
    // Stops at the first round that fails, since later catalogues would be derived from one
    // already known to differ.
    for (int round = 0; round < 150 && !testing::Test::HasFailure(); ++round) {
        shop = randomlyChanged(shop, random, nextId);
        // Read between refreshes, so the orders kept by the one before are made and must not be reused.
        built.visible(SaleSort::Favourites, {}, std::nullopt);
        built.exactCode(QStringLiteral("ab1"));
        built = SaleCatalogue(built, shop);
        expectSameAnswers(built, fresh(shop), "round " + std::to_string(round));
    }
}
