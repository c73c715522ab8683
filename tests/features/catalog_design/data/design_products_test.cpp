#include "features/catalog_design/data/design_products.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

Product product(const char* id, const char* price, const char* stock, const char* pending = "0",
                bool shown = true, bool active = true, std::optional<QString> image = std::nullopt) {
    LocalProduct row;
    row.id = QLatin1String(id);
    row.name = QStringLiteral("Producto ") + QLatin1String(id);
    row.priceCup = Decimal::parse(price);
    row.stockQuantity = Decimal::parse(stock);
    row.showInCatalog = shown;
    row.isActive = active;
    row.imageUrl = image;
    return Product(row, Decimal::parse(pending), {});
}

QStringList namesOf(const QList<PreviewItem>& items) {
    QStringList names;
    for (const PreviewItem& item : items)
        names.append(item.name);
    return names;
}

TEST(PreviewItems, TwoSamplesWhenThereIsNothingToShow) {
    CatalogTheme theme;
    theme.featured = {QStringLiteral("gone")};
    const QList<PreviewItem> items = previewItems(theme, {});
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], (PreviewItem{QStringLiteral("Producto de ejemplo"), QStringLiteral("1 500 CUP"),
                                     std::nullopt, QStringLiteral("new"), std::nullopt}));
    EXPECT_EQ(items[1], (PreviewItem{QStringLiteral("Otro producto"), QStringLiteral("800 CUP"), std::nullopt,
                                     std::nullopt, std::nullopt}));
}

TEST(PreviewItems, FeaturedVisibleFirstElseAllVisibleAtMostFour) {
    const QList<Product> all{product("a", "10", "9"), product("b", "10", "9", "0", false),
                             product("c", "10", "9"), product("d", "10", "9"),
                             product("e", "10", "9"), product("f", "10", "9")};
    const QList<Product> visible = visibleProducts(all);
    EXPECT_EQ(visible.size(), 5) << "one is hidden from the catalogue";
    CatalogTheme theme;
    theme.featured = {QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("a")};
    EXPECT_EQ(namesOf(previewItems(theme, visible)),
              (QStringList{QStringLiteral("Producto d"), QStringLiteral("Producto a")}));
    theme.featured = {QStringLiteral("f"), QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"),
                      QStringLiteral("a")};
    EXPECT_EQ(previewItems(theme, visible).size(), 4);
    EXPECT_EQ(previewItems(theme, visible)[0].name, "Producto f");
    theme.featured.clear();
    EXPECT_EQ(namesOf(previewItems(theme, visible)).first(), "Producto a");
}

TEST(PreviewItems, PricesTagsAndStock) {
    struct Case {
        Product product;
        bool showStock;
        const char* tag;
        const char* priceText;
        std::optional<int> stock;
    };
    const Case cases[] = {
        {product("a", "1499.50", "9"), false, nullptr, "1500 CUP", std::nullopt},
        {product("a", "1499.49", "9"), false, nullptr, "1499 CUP", std::nullopt},
        // 5 in stock, 3 in unsent sales: about to run out.
        {product("a", "10", "5", "3"), true, "low", "10 CUP", 2},
        {product("a", "10", "0.5"), true, nullptr, "10 CUP", 0},
        {product("a", "10", "1", "4"), true, nullptr, "10 CUP", 0},
        // The shop's own label wins over "low".
        {product("p", "10", "2"), true, "sale", "10 CUP", 2},
    };
    for (const Case& c : cases) {
        CatalogTheme theme;
        theme.showStock = c.showStock;
        theme.productTags = {{QStringLiteral("p"), QStringLiteral("sale")}};
        const PreviewItem item = previewItems(theme, {c.product}).first();
        EXPECT_EQ(item.priceText, QLatin1String(c.priceText));
        EXPECT_EQ(item.tag, c.tag ? std::optional<QString>(QLatin1String(c.tag)) : std::nullopt)
            << c.priceText;
        EXPECT_EQ(item.stock, c.stock) << c.priceText;
    }
}

TEST(CategoryOrder, StoredFirstThenByCodeUnits) {
    const QStringList current{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                              QStringLiteral("Ñame"), QStringLiteral("Zumos")};
    EXPECT_EQ(displayedCategoryOrder({}, current),
              (QStringList{QStringLiteral("A"), QStringLiteral("Zumos"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("Ñame")}));
    EXPECT_EQ(displayedCategoryOrder({QStringLiteral("b"), QStringLiteral("gone"), QStringLiteral("Zumos")},
                                     current),
              (QStringList{QStringLiteral("b"), QStringLiteral("Zumos"), QStringLiteral("A"),
                           QStringLiteral("a"), QStringLiteral("Ñame")}));
}

TEST(MovedItem, DropPositionsCountBeforeTheRowIsTakenOut) {
    const QStringList three{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_EQ(movedItem(three, 0, 3),
              (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    EXPECT_EQ(movedItem(three, 2, 0),
              (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(movedItem(three, 0, 1), three);
    EXPECT_EQ(movedItem(three, 5, 0), three);
}

TEST(ProductNames, UnknownIdsAreProducto) {
    EXPECT_EQ(productNameOf({product("a", "1", "1")}, QStringLiteral("a")), "Producto a");
    EXPECT_EQ(productNameOf({product("a", "1", "1")}, QStringLiteral("x")), "Producto");
    EXPECT_EQ(tagText(QStringLiteral("best")), "Más vendido");
    EXPECT_EQ(tagText(QStringLiteral("low")), "Últimas unidades");
}

} // namespace
} // namespace verallo
