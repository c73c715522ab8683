/*
 * Checks how a ProductListIndex searches, sorts and filters a list of products, and how a unit is
 * worded for a quantity. A ProductListQuery goes in and positions come out, which one helper turns
 * into names so that the expected lists can be read. Another helper puts the same questions to two
 * indexes, one built from its predecessor and one built from the bare list, and the two have to
 * agree on each answer. The label checks at the end stand apart and need no index.
 */
#include "features/products/data/product_labels.h"
#include "features/products/data/product_list_query.h"
#include "support/sample_products.h"
#include "support/shop_changes.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// visible() gives positions into products(), already filtered and in the order asked for, so the
// names come out in the order a screen would show them.
QStringList namesOf(const ProductListIndex& index, const ProductListQuery& query) {
    QStringList names;
    for (int position : index.visible(query))
        names << index.products()[position].name();
    return names;
}

// Eight products whose fields are chosen to collide: two cost 90, two have accented initials, one
// has negative stock, and the deactivated Cerveza is missing from any query that does not ask for
// it. Changing one value here can shift the expected lists of several tests.
ProductListIndex shop() {
    return ProductListIndex(makeProducts({
        {.name = QStringLiteral("Café molido"), .price = 650, .category = QStringLiteral("food")},
        {.name = QStringLiteral("zanahoria"),
         .price = 90,
         .unit = QStringLiteral("kg"),
         .category = QStringLiteral("food")},
        {.name = QStringLiteral("Ñame"), .price = 120},
        {.name = QStringLiteral("Ácido bórico"), .price = 300, .sku = QStringLiteral("ACB-77")},
        {.name = QStringLiteral("Zapato"),
         .price = 1200,
         .stock = QStringLiteral("-2"),
         .category = QStringLiteral("gone")},
        {.name = QStringLiteral("Arroz"),
         .price = 320,
         .stock = QStringLiteral("3"),
         .minStock = QStringLiteral("3")},
        {.name = QStringLiteral("Galletas"),
         .price = 90,
         .stock = QStringLiteral("5"),
         .minStock = QStringLiteral("2"),
         .pending = QStringLiteral("5")},
        {.name = QStringLiteral("Cerveza"), .price = 240, .stock = QStringLiteral("0"), .active = false},
    }));
}

// What a screen can ask of an index, for comparing two of them.
void expectSameAnswers(const ProductListIndex& built, const ProductListIndex& fresh,
                       const std::string& when) {
    // Positions can be compared only while both indexes hold the same products in the same order.
    // A difference therefore leaves this helper at once, though the calling test goes on.
    ASSERT_EQ(built.products(), fresh.products()) << when;
    EXPECT_EQ(built.byName(), fresh.byName()) << when;
    EXPECT_EQ(built.anyWithoutCategory(), fresh.anyWithoutCategory()) << when;
    // When an id occurs twice in the list, both indexes must still settle on the same position for
    // it.
    for (const Product& product : fresh.products())
        EXPECT_EQ(built.indexOf(product.id()), fresh.indexOf(product.id())) << when;
    // An id that no product carries must give no position, also when the index was built from an
    // earlier one.
    EXPECT_FALSE(built.indexOf(QStringLiteral("gone")).has_value()) << when;
    // The three differ in meaning: nullopt takes products of any category, an empty text takes
    // those without one, and "c1" takes those of that category.
    const std::optional<QString> categories[] = {std::nullopt, QString(), QStringLiteral("c1")};
    for (const ProductSort sort : {ProductSort::Name, ProductSort::PriceAsc, ProductSort::PriceDesc})
        for (const QString& search :
             {QString(), QStringLiteral("pan"), QStringLiteral("ca"), QStringLiteral("ab")})
            for (const std::optional<QString>& category : categories)
                for (const StockFilter stock : {StockFilter::All, StockFilter::Low, StockFilter::Out})
                    for (const bool deactivated : {false, true}) {
                        // The fields are filled by position, so a change in their order must be
                        // followed here. The loops make 3 sorts x 4 searches x 3 categories x 3
                        // stock filters x 2 flags = 216 queries for each call.
                        const ProductListQuery query{search, sort, deactivated, category, stock};
                        EXPECT_EQ(built.visible(query), fresh.visible(query))
                            << when << " search \"" << search.toStdString() << "\" sort " << int(sort)
                            << " category " << category.value_or(QStringLiteral("(any)")).toStdString()
                            << " stock " << int(stock) << " deactivated " << deactivated;
                    }
}

} // namespace

// "  cafe " finds "Café molido" only if the spaces go and the accent is ignored; "acb-7" finds
// "ACB-77" by a part of its sku in another case.
TEST(ProductListIndex, SearchIsTrimmedFoldedAndLooksAtTheSkuToo) {
    const ProductListIndex index = shop();
    ProductListQuery query;
    query.search = QStringLiteral("  cafe ");
    EXPECT_EQ(namesOf(index, query), QStringList{QStringLiteral("Café molido")});
    query.search = QStringLiteral("acb-7");
    EXPECT_EQ(namesOf(index, query), QStringList{QStringLiteral("Ácido bórico")});
    query.search = QStringLiteral("NAME");
    EXPECT_EQ(namesOf(index, query), QStringList{QStringLiteral("Ñame")});
    query.search = QStringLiteral("   ");
    // A search of spaces alone is trimmed to nothing and filters nothing out: seven of the eight
    // remain, because Cerveza is deactivated.
    EXPECT_EQ(namesOf(index, query).size(), 7);
}

// Case is ignored, so "zanahoria" precedes "Zapato" (n before p), but accents are kept, unlike in
// the search: Á and Ñ have higher code units than z.
TEST(ProductListIndex, NamesSortByCodeUnitsSoAccentedInitialsComeAfterZ) {
    EXPECT_EQ(namesOf(shop(), {}),
              (QStringList{QStringLiteral("Arroz"), QStringLiteral("Café molido"), QStringLiteral("Galletas"),
                           QStringLiteral("zanahoria"), QStringLiteral("Zapato"),
                           QStringLiteral("Ácido bórico"), QStringLiteral("Ñame")}));
}

// As text "1200" would come before "90"; as decimals 90 is the lowest price and 1200 the highest.
TEST(ProductListIndex, PricesSortAsDecimalsBothWaysWithNamesBreakingTies) {
    ProductListQuery query;
    query.sort = ProductSort::PriceAsc;
    EXPECT_EQ(namesOf(shop(), query),
              (QStringList{QStringLiteral("Galletas"), QStringLiteral("zanahoria"), QStringLiteral("Ñame"),
                           QStringLiteral("Ácido bórico"), QStringLiteral("Arroz"),
                           QStringLiteral("Café molido"), QStringLiteral("Zapato")}));
    // Descending is not the ascending list reversed: Galletas and zanahoria both cost 90 and stay
    // in name order either way.
    query.sort = ProductSort::PriceDesc;
    EXPECT_EQ(namesOf(shop(), query),
              (QStringList{QStringLiteral("Zapato"), QStringLiteral("Café molido"), QStringLiteral("Arroz"),
                           QStringLiteral("Ácido bórico"), QStringLiteral("Ñame"), QStringLiteral("Galletas"),
                           QStringLiteral("zanahoria")}));
}

// Each case sets only the fields it is about and leaves the rest at their defaults, so deactivated
// products stay hidden unless the case asks for them.
TEST(ProductListIndex, FiltersByStockCategoryAndActiveFlag) {
    const ProductListIndex index = shop();
    struct Case {
        const char* what;
        ProductListQuery query;
        QStringList names;
    };
    const Case cases[] = {
        // Arroz: 3 left with a minimum of 3 is low; Galletas has everything pending, so it is out, not low.
        {"low", {.stock = StockFilter::Low}, {QStringLiteral("Arroz")}},
        {"out, negative included",
         {.stock = StockFilter::Out},
         {QStringLiteral("Galletas"), QStringLiteral("Zapato")}},
        {"out with deactivated",
         {.showDeactivated = true, .stock = StockFilter::Out},
         {QStringLiteral("Cerveza"), QStringLiteral("Galletas"), QStringLiteral("Zapato")}},
        {"category",
         {.category = QStringLiteral("food")},
         {QStringLiteral("Café molido"), QStringLiteral("zanahoria")}},
        {"without category",
         {.category = QString()},
         {QStringLiteral("Arroz"), QStringLiteral("Galletas"), QStringLiteral("Ácido bórico"),
          QStringLiteral("Ñame")}},
        // An id that is no longer among the categories still filters by it.
        {"unknown category", {.category = QStringLiteral("gone")}, {QStringLiteral("Zapato")}},
        {"search within a filter",
         {.search = QStringLiteral("z"), .category = QStringLiteral("food")},
         {QStringLiteral("zanahoria")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(index, c.query), c.names) << c.what;
    // Several products of the shop have no category, which is enough for true; a list whose only
    // product has one gives false.
    EXPECT_TRUE(index.anyWithoutCategory());
    EXPECT_FALSE(
        ProductListIndex(makeProducts({{.name = QStringLiteral("A"), .category = QStringLiteral("x")}}))
            .anyWithoutCategory());
}

// Each index is built from the one before, as the screens do after every refresh, never from scratch: a
// fault in what it keeps would grow from round to round.
TEST(ProductListIndex, BuiltFromThePreviousOneAnswersAsAFreshOneAfterRandomChanges) {
    // The engine gives the same numbers on each run for a fixed seed, so a round that fails can be
    // repeated.
    std::mt19937 random(48);
    int nextId = 0;
    // This local list hides the shop() helper for the rest of the test.
    QList<Product> shop = collidingShop();
    ProductListIndex built(shop);
    expectSameAnswers(built, ProductListIndex(shop), "at first");
    // Stops at the first round that fails, since the later indexes descend from the faulty one and
    // would only repeat its errors.
    for (int round = 0; round < 200 && !testing::Test::HasFailure(); ++round) {
        shop = randomlyChanged(shop, random, nextId);
        built = ProductListIndex(built, shop);
        expectSameAnswers(built, ProductListIndex(shop), "round " + std::to_string(round));
    }
    // Everything gone, then back: an empty list in between.
    built = ProductListIndex(built, {});
    expectSameAnswers(built, ProductListIndex(), "emptied");
    // The previous index is now empty, so the whole list has to be taken in as new.
    built = ProductListIndex(built, shop);
    expectSameAnswers(built, ProductListIndex(shop), "filled again");
}

// Lists the mirror never gives, which the index must still answer as a fresh build does: an order other
// than the names', and an id twice (the table is then not the caller's to reuse).
TEST(ProductListIndex, BuiltFromThePreviousOneInAnyOrderAndWithAnIdTwice) {
    QList<Product> shop = collidingShop();
    ProductListIndex built(shop);
    std::reverse(shop.begin(), shop.end());
    built = ProductListIndex(built, shop);
    expectSameAnswers(built, ProductListIndex(shop), "reversed");
    // The appended product shares its id with the one at position 3 but differs in name and price,
    // so a lookup by id alone cannot tell them apart.
    shop.append(makeProducts({{.id = shop[3].id(), .name = QStringLiteral("Otro"), .price = 7}}));
    built = ProductListIndex(built, shop);
    expectSameAnswers(built, ProductListIndex(shop), "an id twice");
    // Takes out the first holder of the id. The id is unique again, but it now belongs to "Otro"
    // at the end, and nothing remembered about the old position may survive.
    shop.removeAt(3);
    built = ProductListIndex(built, shop);
    expectSameAnswers(built, ProductListIndex(shop), "once again");
}

TEST(ProductLabels, UnidadIsPluralExceptForOneAndOtherUnitsNeverAre) {
    struct Case {
        const char* unit;
        const char* quantity;
        const char* label;
    };
    // Only the exact text "unidad" changes with the quantity. 1 and -1 keep the singular, while 0
    // and 1.5 take the plural; "unidades" stays as it is even for 1.
    const Case cases[] = {{"unidad", "1", "unidad"},   {"unidad", "3", "unidades"},
                          {"unidad", "0", "unidades"}, {"unidad", "1.5", "unidades"},
                          {"kg", "3", "kg"},           {"unidades", "1", "unidades"},
                          // A count's difference: one short is one unit, two short are units.
                          {"unidad", "-1", "unidad"},  {"unidad", "-2", "unidades"}};
    for (const Case& c : cases)
        EXPECT_EQ(unitLabel(QString::fromLatin1(c.unit), Decimal::parse(c.quantity)),
                  QString::fromLatin1(c.label))
            << c.unit << " " << c.quantity;
    // The pack label words its unit by the same plural rule and writes decimals with a comma, so
    // 2.5 reads "2,5".
    EXPECT_EQ(packLabel(QStringLiteral("unidad"), Decimal(12)), QStringLiteral("Paquete de 12 unidades"));
    EXPECT_EQ(packLabel(QStringLiteral("kg"), Decimal::parse("2.5")), QStringLiteral("Paquete de 2,5 kg"));
}
