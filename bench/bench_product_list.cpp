// One keystroke in the products list of a shop with 20,000 products: the visible list filtered and sorted
// again (ProductListIndex, as the list screen does it) and, in the same run on the same products, the plain
// way: every name folded and the result sorted anew on each keystroke. Also the whole keystroke through the
// screen's flow and its item model, and the time to prepare the list after the products change. Prints the
// medians and whether the screen's median is under one frame (16 ms).

#include "bench_support.h"
#include "core/money/decimal.h"
#include "core/providers.h"
#include "core/text/normalize.h"
#include "features/accessibility/data/accessibility.h"
#include "features/products/data/product_list_query.h"
#include "features/products/data/products_providers.h"
#include "features/products/ui/product_list_model.h"
#include "features/products/ui/products_list_flow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::maxOf;
using bench::median;

namespace {

constexpr int kProducts = 20000;
constexpr double kGoalMs = 16.0;

// The straightforward way: fold every name on every keystroke, then sort what passed.
std::vector<int> plainScan(const QList<Product>& products, const ProductListQuery& query) {
    const QString needle = normalizeText(query.search.trimmed());
    std::vector<int> shown;
    for (int i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        if (!product.row().isActive && !query.showDeactivated)
            continue;
        if (query.category && product.row().categoryId.value_or(QString()) != *query.category)
            continue;
        const Decimal available = product.availableStock();
        if (query.stock == StockFilter::Low && !product.isLow())
            continue;
        if (query.stock == StockFilter::Out && available > Decimal(0))
            continue;
        if (!needle.isEmpty() && !normalizeText(product.name()).contains(needle) &&
            !normalizeText(product.row().sku.value_or(QString())).contains(needle))
            continue;
        shown.push_back(i);
    }
    std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        switch (query.sort) {
        case ProductSort::PriceAsc:
            return products[a].row().priceCup < products[b].row().priceCup;
        case ProductSort::PriceDesc:
            return products[b].row().priceCup < products[a].row().priceCup;
        case ProductSort::Name:
            break;
        }
        return products[a].name().toLower() < products[b].name().toLower();
    });
    return shown;
}

// What a user types, one keystroke at a time, under a few orders and filters.
std::vector<ProductListQuery> keystrokes() {
    std::vector<ProductListQuery> typed;
    const struct {
        QString text;
        ProductSort sort;
        StockFilter stock;
        std::optional<QString> category;
    } sessions[] = {
        {QStringLiteral("cafe molido"), ProductSort::Name, StockFilter::All, std::nullopt},
        {QStringLiteral("PIÑA 1 kg"), ProductSort::PriceAsc, StockFilter::All, std::nullopt},
        {QStringLiteral("7501000"), ProductSort::PriceDesc, StockFilter::Low, std::nullopt},
        {QStringLiteral("arroz"), ProductSort::Name, StockFilter::Out, QStringLiteral("cat-4")},
    };
    for (const auto& session : sessions)
        for (qsizetype length = 0; length <= session.text.size(); ++length)
            typed.push_back(ProductListQuery{session.text.left(length), session.sort, false, session.category,
                                             session.stock});
    return typed;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QList<Product> products = bench::benchShop(kProducts);
    const std::vector<ProductListQuery> typed = keystrokes();

    QElapsedTimer timer;
    std::vector<double> prepare;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        const ProductListIndex prepared(products);
        prepare.push_back(timer.nsecsElapsed() / 1e6);
    }
    const ProductListIndex index(products);

    std::vector<double> indexed, plain;
    size_t indexedRows = 0, plainRows = 0;
    for (int round = 0; round < rounds; ++round) {
        // Keystroke by keystroke the two take turns, so both see the same machine load.
        for (const ProductListQuery& query : typed) {
            timer.restart();
            indexedRows += index.visible(query).size();
            indexed.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            plainRows += plainScan(products, query).size();
            plain.push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    // The same keystrokes through the screen's flow, with the item model the list and table share.
    std::vector<double> screen;
    size_t screenRows = 0;
    {
        ProviderContainer container({
            membershipProvider.overrideWithValue(
                std::optional<Membership>(Membership(QStringLiteral("America/Havana"), QStringLiteral("biz"),
                                                     QStringLiteral("Bodega"), QStringLiteral("seller")))),
            productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
            categoriesProvider.overrideWithValue(QList<ProductCategory>{}),
            isBasicModeProvider.overrideWithValue(false),
        });
        ProductsListFlow flow(container, ProductsNavigation{[](const QString&) {}, [](const QString&) {}});
        ProductListModel model(&flow);
        for (int round = 0; round < rounds; ++round)
            for (const ProductListQuery& query : typed) {
                timer.restart();
                flow.setSort(query.sort);
                flow.setStockFilter(query.stock);
                flow.setCategoryFilter(query.category);
                flow.setSearch(query.search);
                screen.push_back(timer.nsecsElapsed() / 1e6);
                screenRows += size_t(model.rowCount());
            }
    }

    if (indexedRows != plainRows || screenRows != indexedRows) {
        std::fprintf(stderr, "the ways disagree: %zu rows, %zu plain, %zu on the screen\n", indexedRows,
                     plainRows, screenRows);
        return 1;
    }
    const double goal = median(screen);
    std::printf("products: %d, keystrokes: %zu x %d rounds\n", kProducts, typed.size(), rounds);
    std::printf("prepare the list (on a product change): median %8.3f ms\n", median(prepare));
    std::printf("filter+sort, prepared list:  median %8.3f ms  (max %.3f ms)\n", median(indexed),
                maxOf(indexed));
    std::printf("filter+sort, plain scan:     median %8.3f ms  (max %.3f ms)\n", median(plain), maxOf(plain));
    std::printf("keystroke through the flow:  median %8.3f ms  (max %.3f ms)\n", goal, maxOf(screen));
    std::printf("goal: a keystroke under %.0f ms (one frame): %s\n", kGoalMs,
                goal < kGoalMs ? "met" : "not met");
    return 0;
}
