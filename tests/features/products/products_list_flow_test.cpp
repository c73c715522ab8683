/*
 * Checks the logic behind the product list (filtering, ordering, labels, roles, navigation)
 * without building a widget. FlowHarness overrides the providers in a ProviderContainer, builds
 * one ProductsListFlow over it and turns the event loop until the values have landed. Tests then
 * change the query through the flow's setters and read the result back at once. Only a change to
 * the provider data itself needs an invalidate and another settle. Navigation ends in two string
 * lists, so a route is checked as plain text.
 */
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/products/data/products_providers.h"
#include "features/products/ui/products_list_flow.h"
#include "support/event_loop.h"
#include "support/sample_products.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The role is the only part that varies, so a difference between two harnesses built with the same
// products comes from it.
Membership membershipAs(const QString& role) {
    return Membership(QStringLiteral("America/Havana"), QStringLiteral("biz-1"), QStringLiteral("Bodega"),
                      role);
}

// In name order these are Café molido, Jabón, Ron añejo, which is the order a fresh flow shows.
// Jabón sets no category and has no stock.
QList<Product> shopProducts() {
    return makeProducts({
        {.id = QStringLiteral("cafe"),
         .name = QStringLiteral("Café molido"),
         .price = 650,
         .category = QStringLiteral("food")},
        {.id = QStringLiteral("ron"),
         .name = QStringLiteral("Ron añejo"),
         .price = 1200,
         .category = QStringLiteral("drinks")},
        {.id = QStringLiteral("jabon"),
         .name = QStringLiteral("Jabón"),
         .price = 80,
         .stock = QStringLiteral("0")},
    });
}

// The flow over a container whose providers the test sets.
struct FlowHarness {
    // The overrides capture `this` while `products` is still unconstructed, because `container` is
    // declared first. That works because they run only when a provider is read, and the flow that
    // reads them is made in the body, after every member exists.
    explicit FlowHarness(const QString& role, AsyncValue<QList<Product>> initial =
                                                  AsyncValue<QList<Product>>::data(shopProducts()))
        : container({
              membershipProvider.overrideWithValue(std::optional<Membership>(membershipAs(role))),
              productsProvider.overrideWith([this](Ref&) { return this->products; }),
              categoriesProvider.overrideWithValue(
                  QList<ProductCategory>{{QStringLiteral("food"), QStringLiteral("Alimentos")},
                                         {QStringLiteral("drinks"), QStringLiteral("Bebidas")}}),
              productFxProvider.overrideWith([this](Ref&) -> QCoro::Task<std::map<QString, ProductFx>> {
                  // Counts how often the foreign prices are asked for, so a test can tell "read
                  // and hidden" from "not read at all".
                  ++fxReads;
                  co_return std::map<QString, ProductFx>{
                      {QStringLiteral("ron"), ProductFx{QStringLiteral("USD"), QStringLiteral("USD"),
                                                        Decimal::parse("4.5"), std::nullopt}},
                      {QStringLiteral("cafe"),
                       ProductFx{QStringLiteral("CUP"), QStringLiteral("CUP"), Decimal(650), std::nullopt}}};
              }),
              isBasicModeProvider.overrideWith([this](Ref&) { return basicMode; }),
          }),
          products(std::move(initial)) {
        flow = std::make_unique<ProductsListFlow>(
            container, ProductsNavigation{[this](const QString& to) { pushed << to; },
                                          [this](const QString& to) { went << to; }});
        // The foreign prices come from a coroutine, so they are not there yet when the flow's
        // constructor returns.
        settle();
    }
    // The flow works over the container, so it goes before the container is disposed.
    ~FlowHarness() {
        flow.reset();
        container.dispose();
    }

    // Flushing recomputes what was invalidated, and the events that follow may invalidate more,
    // hence the alternation. Four rounds are a fixed limit: a longer chain of dependent providers
    // would need more.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            container.flush();
            QCoreApplication::processEvents();
        }
    }

    // Keeps the row order, so one comparison covers both the filter and the sort.
    QStringList visibleNames() const {
        QStringList names;
        for (int row = 0; row < flow->visibleCount(); ++row)
            names << flow->visibleProduct(row).name();
        return names;
    }

    int fxReads = 0;
    bool basicMode = false;
    ProviderContainer container;
    // Assigning this does not reach the flow by itself: the test must also invalidate
    // productsProvider and settle.
    AsyncValue<QList<Product>> products;
    std::unique_ptr<ProductsListFlow> flow;
    QStringList pushed;
    QStringList went;
};

} // namespace

TEST(ProductsListFlow, StateSurvivesANewProductListAndTheClearActionKeepsSearchAndOrder) {
    FlowHarness h(QStringLiteral("admin"));
    // The blanks around the letter matter: neither "Ron añejo" nor "Vodka" contains " o " as
    // typed, yet both must match, while the query must give the text back with its blanks.
    h.flow->setSearch(QStringLiteral(" o "));
    h.flow->setSort(ProductSort::PriceDesc);
    h.flow->setCategoryFilter(QStringLiteral("drinks"));
    EXPECT_EQ(h.visibleNames(), QStringList{QStringLiteral("Ron añejo")});

    QList<Product> more = shopProducts();
    more.append(SampleProduct{.id = QStringLiteral("vodka"),
                              .name = QStringLiteral("Vodka"),
                              .price = 1500,
                              .category = QStringLiteral("drinks")}
                    .make());
    // A new value for the same provider stands for a refresh while the user has a search, an order
    // and a category set.
    h.products = AsyncValue<QList<Product>>::data(more);
    h.container.invalidate(productsProvider);
    h.settle();
    EXPECT_EQ(h.flow->query().search, QStringLiteral(" o "));
    // Vodka at 1500 comes before Ron añejo at 1200, so the new product went through the kept order
    // as well as the kept filter.
    EXPECT_EQ(h.visibleNames(), (QStringList{QStringLiteral("Vodka"), QStringLiteral("Ron añejo")}));

    // With a stock filter and a category both set, clearing has two things to undo and two, search
    // and order, to leave alone.
    h.flow->setStockFilter(StockFilter::Out);
    h.flow->clearFilters();
    EXPECT_FALSE(h.flow->query().category);
    EXPECT_EQ(h.flow->query().stock, StockFilter::All);
    EXPECT_EQ(h.flow->query().search, QStringLiteral(" o "));
    EXPECT_EQ(h.flow->query().sort, ProductSort::PriceDesc);
}

TEST(ProductsListFlow, LabelsOfTheFiltersAndThePills) {
    FlowHarness h(QStringLiteral("admin"));
    EXPECT_TRUE(h.flow->activeLabels().isEmpty());
    EXPECT_EQ(h.flow->categoryPillLabel(), QStringLiteral("Todas las categorías"));
    EXPECT_EQ(h.flow->countSubtitle(), QStringLiteral("3 productos"));
    EXPECT_FALSE(h.flow->isSortPillSelected());

    h.flow->setCategoryFilter(QStringLiteral("food"));
    h.flow->setStockFilter(StockFilter::Low);
    EXPECT_EQ(h.flow->activeLabels(),
              (QStringList{QStringLiteral("Alimentos"), QStringLiteral("Inventario bajo")}));
    // The count is of the rows left after filtering, and zero takes the plural.
    EXPECT_EQ(h.flow->countSubtitle(), QStringLiteral("0 productos"));
    // The shop does have products, so an empty result is NoMatch and not EmptyShop.
    EXPECT_EQ(h.flow->content(), ProductsListFlow::Content::NoMatch);

    h.flow->setStockFilter(StockFilter::All);
    EXPECT_EQ(h.flow->countSubtitle(), QStringLiteral("1 producto"));
    // An empty id is a filter of its own, for products without a category. It differs from no
    // filter, which leaves `query().category` unset and the pill reading "Todas las categorías".
    h.flow->setCategoryFilter(QString());
    EXPECT_EQ(h.flow->activeLabels(), QStringList{QStringLiteral("Sin categoría")});
    EXPECT_EQ(h.flow->categoryPillLabel(), QStringLiteral("Sin categoría"));
    // A category that is gone filters still, but names nothing.
    h.flow->setCategoryFilter(QStringLiteral("gone"));
    EXPECT_TRUE(h.flow->activeLabels().isEmpty());
    EXPECT_EQ(h.flow->categoryPillLabel(), QString());
    EXPECT_TRUE(h.flow->isCategoryPillSelected());

    // The order is still the default one here, so the sort pill also lights up for showing
    // deactivated products.
    h.flow->toggleShowDeactivated();
    EXPECT_TRUE(h.flow->isSortPillSelected());
}

TEST(ProductsListFlow, ForeignPricesAreAnAdminsAndNeverRead) {
    FlowHarness admin(QStringLiteral("admin"));
    // 4.5 is written with a decimal comma and padded to two places.
    EXPECT_EQ(admin.flow->foreignPriceLabel(QStringLiteral("ron")), QStringLiteral("USD 4,50"));
    // A price kept in CUP is no foreign price.
    EXPECT_FALSE(admin.flow->foreignPriceLabel(QStringLiteral("cafe")));
    // Shows that the counter does move for an admin, without which the zero below would prove
    // nothing. The exact number is left open, as a provider may be rebuilt.
    EXPECT_GE(admin.fxReads, 1);

    FlowHarness seller(QStringLiteral("seller"));
    EXPECT_FALSE(seller.flow->isAdmin());
    EXPECT_FALSE(seller.flow->foreignPriceLabel(QStringLiteral("ron")));
    // Hiding the label is not enough: for a seller the request itself must not be made.
    EXPECT_EQ(seller.fxReads, 0);
}

// Four states that all need telling apart: no value yet, a value with no products, rows to show,
// and products that the query filters out.
TEST(ProductsListFlow, WhatTheListAreaShows) {
    FlowHarness loading(QStringLiteral("admin"), AsyncValue<QList<Product>>::loading());
    EXPECT_EQ(loading.flow->content(), ProductsListFlow::Content::Loading);
    FlowHarness empty(QStringLiteral("seller"), AsyncValue<QList<Product>>::data({}));
    EXPECT_EQ(empty.flow->content(), ProductsListFlow::Content::EmptyShop);
    FlowHarness listed(QStringLiteral("admin"));
    EXPECT_EQ(listed.flow->content(), ProductsListFlow::Content::List);
    listed.flow->setSearch(QStringLiteral("xyz"));
    EXPECT_EQ(listed.flow->content(), ProductsListFlow::Content::NoMatch);
}

TEST(ProductsListFlow, LeadsToTheFormAndTheInventory) {
    FlowHarness h(QStringLiteral("admin"));
    h.flow->openNew();
    h.flow->openProduct(QStringLiteral("ron"));
    // The inventory uses the second callback and the form the first, so each list also proves
    // which kind of navigation was asked for.
    h.flow->openInventory();
    EXPECT_EQ(h.pushed, (QStringList{QStringLiteral("/productos/nuevo"), QStringLiteral("/productos/ron")}));
    EXPECT_EQ(h.went, QStringList{QStringLiteral("/inventario")});
    // Rows count from zero in the visible order: Café molido 0, Jabón 1, Ron añejo 2. An id that
    // is not listed gives -1.
    EXPECT_EQ(h.flow->rowOf(QStringLiteral("ron")), 2);
    EXPECT_EQ(h.flow->rowOf(QStringLiteral("nope")), -1);
}
