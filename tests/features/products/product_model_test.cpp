/*
 * Checks the rules that product values follow on their own, without a database or a server. Texts
 * and JSON objects go in, and each test compares the value read, the error message or the
 * exception with a table of expected results. The parsers fail in different ways, and callers have
 * to tell them apart: JSON answers throw FormatException, typed text gives nullopt, and a stored
 * copy of price tiers gives an empty map. Small helpers build decimals and products so that the
 * tables stay short.
 */
#include "core/money/money.h"
#include "features/products/data/price_tiers.h"
#include "features/products/data/product.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_search.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

Decimal d(const char* text) {
    return Decimal::parse(text);
}

// A positive pending quantity is stock already spoken for, a negative one is stock on its way in.
// All three numbers are passed as text so that fractions stay exact.
Product productWith(const char* stock, const char* pending, const char* minimum) {
    LocalProduct row;
    row.id = QStringLiteral("p-1");
    row.stockQuantity = d(stock);
    row.minStock = d(minimum);
    return Product(row, d(pending), {});
}

} // namespace

// Available stock is the stock minus what is pending, so 5 and -3 give 8. A product is low only
// while something is left and that is no more than the minimum: 0.5 with a minimum of 1 is low,
// but -1.5 is not.
TEST(ProductModel, AvailableStockAndLowStock) {
    struct Row {
        const char *stock, *pending, *minimum, *available;
        bool low;
    };
    const std::vector<Row> rows{
        {"5", "5", "2", "0", false},  // exhausted: out of stock, never low
        {"5", "-3", "6", "8", false}, // an unsent entry adds stock
        {"5", "3", "2", "2", true},   // at the minimum
        {"5", "0", "2", "5", false},  {"1", "2.5", "0", "-1.5", false}, {"0.5", "0", "1", "0.5", true},
    };
    for (const Row& row : rows) {
        const Product product = productWith(row.stock, row.pending, row.minimum);
        EXPECT_EQ(product.availableStock(), d(row.available)) << row.stock << " " << row.pending;
        EXPECT_EQ(product.isLow(), row.low) << row.stock << " " << row.pending;
    }
}

// A number in place of a text is refused rather than converted, and a missing name is refused too.
TEST(ProductModel, CategoryNeedsTexts) {
    EXPECT_EQ(ProductCategory::fromJson(Json{{"id", "c"}, {"name", "Bebidas"}}),
              (ProductCategory{"c", "Bebidas"}));
    EXPECT_THROW(ProductCategory::fromJson(Json{{"id", 3}, {"name", "Bebidas"}}), FormatException);
    EXPECT_THROW(ProductCategory::fromJson(Json{{"id", "c"}}), FormatException);
}

// Tiers compare by value, not by the digits they were written with: 90 equals 90.00.
TEST(PriceTiers, EqualByDecimalValue) {
    EXPECT_EQ((PriceTier{d("3"), d("90")}), (PriceTier{d("3.0"), d("90.00")}));
    EXPECT_NE((PriceTier{d("3"), d("90")}), (PriceTier{d("3"), d("89.99")}));
}

// One bad entry discards the tiers of all products, because a half-read copy could not be told
// from a complete one. Here the "x" under "b" also loses the good tier of "a".
TEST(PriceTiers, ParseIsAllOrNothing) {
    struct Row {
        std::optional<QString> copy;
        TiersByProduct expected;
    };
    // Expected both for numbers written as texts and for plain JSON numbers.
    const TiersByProduct two{{"a", {{d("3"), d("90")}, {d("10"), d("80")}}}};
    const std::vector<Row> rows{
        {std::nullopt, {}},
        {R"({"a": [["3", "90"], ["10", "80"]]})", two},
        {R"({"a": [[3, 90], [10, 80]]})", two},
        {R"({"a": [["3", "90"], ["10", "80"]], "b": []})", {{"a", two.at("a")}, {"b", {}}}},
        {R"({"a": [["3", "90"]], "b": [["x", "80"]]})", {}},
        {R"({"a": [["3"]]})", {}},
        {R"({"a": [["3", null]]})", {}},
        {R"({"a": {"3": "90"}})", {}},
        {R"([["3", "90"]])", {}},
        {"{not json", {}},
    };
    // An empty map stands for no copy as well as for an unreadable one, while a product listed
    // with no tiers keeps its empty entry.
    for (const Row& row : rows)
        EXPECT_EQ(parseTiers(row.copy), row.expected) << row.copy.value_or("(none)").toStdString();
}

// Six tiers of zeros break several rules at once but report the count, which is checked first. The
// comparisons are strict: a price equal to the normal 100, a repeated quantity and a repeated
// price are each errors.
TEST(PriceTiers, FirstErrorInFixedOrder) {
    // The amount comes from Money::cup, so the expected message follows the money format instead
    // of repeating it.
    const QString lower = QStringLiteral("Cada precio debe ser menor que el normal (") +
                          Money::cup(Decimal(100)) + QLatin1Char(')');
    struct Row {
        QList<PriceTier> tiers;
        // Without a value the tiers are valid, which includes having none.
        std::optional<QString> error;
    };
    const std::vector<Row> rows{
        {{}, std::nullopt},
        {{{d("3"), d("90")}, {d("10"), d("80")}}, std::nullopt},
        {QList<PriceTier>(6, PriceTier{d("0"), d("0")}), QStringLiteral("Máximo 5 escalones")},
        {{{d("0"), d("90")}}, QStringLiteral("Escribe la cantidad y el precio de cada escalón")},
        {{{d("3"), d("0")}}, QStringLiteral("Escribe la cantidad y el precio de cada escalón")},
        {{{d("2"), d("100")}}, lower},
        {{{d("3"), d("90")}, {d("3"), d("80")}}, QStringLiteral("Las cantidades deben ir de menor a mayor")},
        {{{d("3"), d("90")}, {d("10"), d("90")}},
         QStringLiteral("El precio debe bajar al subir la cantidad")},
        // The first tier's fault wins over a later one's.
        {{{d("3"), d("120")}, {d("2"), d("130")}}, lower},
    };
    for (const Row& row : rows)
        EXPECT_EQ(priceTiersError(Decimal(100), row.tiers), row.error) << row.tiers.size();
}

// Typed numbers use a comma for decimals and a dot for thousands, and spaces are dropped even
// inside: "1.234,50" reads as 1234.5 and "1 0" as 10.
TEST(PriceTiers, RowsReadAndShow) {
    struct Row {
        QString min, price;
        std::optional<PriceTier> tier;
    };
    const std::vector<Row> rows{
        {"3", "90", PriceTier{d("3"), d("90")}},
        {" 2,5 ", "1.234,50", PriceTier{d("2.5"), d("1234.5")}},
        {"1 0", "9", PriceTier{d("10"), d("9")}},
        {"3", "", std::nullopt},
        {"", "9", std::nullopt},
        {"tres", "9", std::nullopt},
    };
    for (const Row& row : rows) {
        // Each row is read alone, so the result shows that row's own outcome and not a
        // neighbour's.
        const auto read = readTierRows({TierRowText{row.min, row.price}});
        if (row.tier)
            EXPECT_EQ(read, (QList<PriceTier>{*row.tier})) << row.min.toStdString();
        else
            EXPECT_EQ(read, std::nullopt) << row.min.toStdString() << "/" << row.price.toStdString();
    }
    // No rows is a valid answer and gives an empty list; nullopt is kept for rows that cannot be
    // read.
    EXPECT_EQ(readTierRows({}), QList<PriceTier>{});
    // One unreadable row fails them all.
    EXPECT_EQ(readTierRows({{"3", "90"}, {"10", ""}}), std::nullopt);

    // On the way back a quantity shows only the decimals it has, as in "3" and "2,5".
    EXPECT_EQ(tierRowText({d("3"), d("90")}).minQuantity, "3");
    EXPECT_EQ(tierRowText({d("2.5"), d("90")}).minQuantity, "2,5");
    // A price always shows two decimals and has no thousands separator, so 1234.5 becomes
    // "1234,50".
    EXPECT_EQ(tierRowText({d("3"), d("1234.5")}).price, "1234,50");
    EXPECT_EQ(tierRowText({d("3"), d("90")}).price, Money::amount(Decimal(90)));
}

// The number of packs is multiplied by the pack size, here 12, so "1,5" gives 18. Zero packs is a
// valid quantity, whereas a negative, unreadable or empty text gives none.
TEST(ProductRepositoryValues, PacksToQuantity) {
    struct Row {
        QString text;
        std::optional<Decimal> quantity;
    };
    const std::vector<Row> rows{{"2", Decimal(24)},   {"0", Decimal(0)},     {"1,5", Decimal(18)},
                                {"-1", std::nullopt}, {"dos", std::nullopt}, {"", std::nullopt}};
    for (const Row& row : rows)
        EXPECT_EQ(packsToQty(row.text, Decimal(12)), row.quantity) << row.text.toStdString();
}

TEST(ProductRepositoryValues, AnswersAreRead) {
    const CostEntry entry = CostEntry::fromJson(Json{{"at", "2026-12-01T10:00:00Z"},
                                                     {"quantity", "4"},
                                                     {"unit_cost_cup", 50},
                                                     {"cost_amount", nullptr},
                                                     {"source", "receipt"},
                                                     {"pct_change_vs_previous", "12.5"}});
    // With cost_amount null and no currency given, the entry falls back to the unit cost of 50 in
    // CUP.
    EXPECT_EQ(entry.costAmount, Decimal(50));
    EXPECT_EQ(entry.costCurrency, "CUP");
    EXPECT_EQ(entry.pctChangeVsPrevious, d("12.5"));
    EXPECT_EQ(entry.at.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    // A date alone is not enough for a cost entry.
    EXPECT_THROW(CostEntry::fromJson(Json{{"at", "2026-12-01T10:00:00Z"}}), FormatException);

    // A movement without its date is refused even though its type is known.
    EXPECT_THROW(Movement::fromJson(Json{{"movement_type", "sale"}}), FormatException);
    // A type without a label of its own, such as "transfer", is shown as it came.
    const std::vector<std::pair<const char*, const char*>> labels{{"initial", "Stock inicial"},
                                                                  {"entry", "Entrada"},
                                                                  {"sale", "Venta"},
                                                                  {"sale_cancel", "Anulación"},
                                                                  {"return", "Devolución"},
                                                                  {"adjustment", "Ajuste"},
                                                                  {"loss", "Merma"},
                                                                  {"transfer", "transfer"}};
    for (const auto& [type, label] : labels)
        EXPECT_EQ(
            Movement::fromJson(Json{{"movement_type", type}, {"created_at", "2026-12-01T10:00:00Z"}}).label(),
            QString::fromUtf8(label));

    // Both currencies are required but the amounts are not: the missing cost amount is read as
    // nullopt, while a missing cost currency throws.
    EXPECT_EQ(ProductFx::fromJson(
                  Json{{"price_currency", "USD"}, {"cost_currency", "EUR"}, {"price_amount", "2.5"}}),
              (ProductFx{"USD", "EUR", d("2.5"), std::nullopt}));
    EXPECT_THROW(ProductFx::fromJson(Json{{"price_currency", "USD"}}), FormatException);

    // Decimals are written as texts, and the absent price is sent as an explicit null instead of
    // leaving its key out.
    const GoodsLine withCost{"p", Decimal(2), Decimal(10), std::nullopt, QStringLiteral("USD"), d("0.5")};
    EXPECT_EQ(withCost.toJson(), (Json{{"product_id", "p"},
                                       {"quantity", "2"},
                                       {"unit_cost_cup", "10"},
                                       {"price_cup", nullptr},
                                       {"cost_currency", "USD"},
                                       {"cost_amount", "0.5"}}));
}

// matches() gives positions in the order of the list it was built from. "ac" finds only the third
// product, since "azucar" has no "ac" in it, and that product is listed once although both its
// name and its sku match.
TEST(ProductSearchTest, FoldedNameOrSku) {
    const auto product = [](const char* id, const char* name, std::optional<QString> sku) {
        LocalProduct row;
        row.id = QString::fromUtf8(id);
        row.name = QString::fromUtf8(name);
        row.sku = std::move(sku);
        return Product(row, Decimal(0), {});
    };
    // The positions in the table below refer to this order: "a" is 0, "b" is 1 and "c" is 2.
    const ProductSearch search({product("a", "Azúcar refino", std::nullopt),
                                product("b", "Piña en almíbar", QStringLiteral("750100000002")),
                                product("c", "ACEITE", QStringLiteral("AC-1"))});
    struct Row {
        const char* query;
        std::vector<int> found;
    };
    // Accents are ignored on both sides, so "PIÑA" and "pina" find the same product, and an empty
    // query finds them all.
    const std::vector<Row> rows{{"azucar", {0}}, {"  PIÑA ", {1}}, {"pina", {1}}, {"ac", {2}},
                                {"0002", {1}},   {"", {0, 1, 2}},  {"leché", {}}};
    for (const Row& row : rows)
        EXPECT_EQ(search.matches(QString::fromUtf8(row.query)), row.found) << row.query;
    // search() gives the products themselves where matches() gives positions.
    EXPECT_EQ(search.search(QStringLiteral("ACEITE")).front().id(), QStringLiteral("c"));
}
