// One keystroke in the new-sale screen of a shop with 20,000 products, 200 recent sales and a few
// favourites: the visible products filtered and put in the order of the chips (the catalogue the screen
// prepares when the products change) and, in the same run on the same products, the plain way: every name
// and code folded and what passed sorted anew on each keystroke. Also the whole keystroke as the screen
// takes it: the controller, and the grid of tiles bound and painted. Prints the medians and whether the
// keystroke's median is at most 10 ms (one frame with room to spare).

#include "bench_support.h"
#include "core/database/app_database.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/providers.h"
#include "core/text/normalize.h"
#include "core/time/clock.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/new_sale_controller.h"
#include "features/sales/data/sale_catalogue.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/ui/product_grid.h"
#include "features/sales/ui/product_tile.h"
#include "features/shifts/data/shift_gate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::maxOf;
using bench::median;

namespace {

constexpr int kProducts = 20000;
constexpr int kSales = 200;
// One frame (16 ms) with room to spare, so that a slower shop computer still keeps one frame.
constexpr double kGoalMs = 10.0;
const QString kBusiness = QStringLiteral("biz");
const QString kUser = QStringLiteral("u-1");

struct Keystroke {
    QString search;
    SaleSort sort;
    std::optional<QString> category;
};

// What a user types, one keystroke at a time, under each order and a category.
std::vector<Keystroke> keystrokes() {
    const struct {
        QString text;
        SaleSort sort;
        std::optional<QString> category;
    } sessions[] = {
        {QStringLiteral("cafe molido"), SaleSort::Favourites, std::nullopt},
        {QStringLiteral("PIÑA 1 kg"), SaleSort::TopSellers, std::nullopt},
        {QStringLiteral("7501000"), SaleSort::Alphabetical, std::nullopt},
        {QStringLiteral("arroz"), SaleSort::Favourites, QStringLiteral("cat-4")},
    };
    std::vector<Keystroke> typed;
    for (const auto& session : sessions)
        for (qsizetype length = 0; length <= session.text.size(); ++length)
            typed.push_back({session.text.left(length), session.sort, session.category});
    return typed;
}

// The sales of the bench: each of a few products, in quantities that differ.
QList<QList<SoldItem>> recentSales() {
    QList<QList<SoldItem>> sales;
    for (int i = 0; i < kSales; ++i)
        sales.append({{QStringLiteral("prod-%1").arg((i * 7919) % kProducts), Decimal(1 + i % 5)},
                      {QStringLiteral("prod-%1").arg((i * 104729) % kProducts), Decimal(2)}});
    return sales;
}

QStringList favourites() {
    QStringList ids;
    for (int i = 0; i < 12; ++i)
        ids << QStringLiteral("prod-%1").arg(i * 1531 + 7);
    return ids;
}

// The straightforward way: fold every name and code on every keystroke, then sort what passed.
std::vector<int> plainScan(const QList<Product>& products, const QHash<QString, Decimal>& sold,
                           const QSet<QString>& favourite, const Keystroke& key) {
    const QString needle = normalizeText(key.search.trimmed());
    std::vector<int> shown;
    for (int i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        if (!product.row().isActive)
            continue;
        if (key.category && product.row().categoryId.value_or(QString()) != *key.category)
            continue;
        if (!needle.isEmpty() && !normalizeText(product.name()).contains(needle) &&
            !normalizeText(product.row().sku.value_or(QString())).contains(needle))
            continue;
        shown.push_back(i);
    }
    std::sort(shown.begin(), shown.end(), [&](int a, int b) {
        const Product& x = products[a];
        const Product& y = products[b];
        if (key.sort == SaleSort::Favourites && favourite.contains(x.id()) != favourite.contains(y.id()))
            return favourite.contains(x.id());
        if (key.sort != SaleSort::Alphabetical) {
            const Decimal soldX = sold.value(x.id()), soldY = sold.value(y.id());
            if (soldX != soldY)
                return soldY < soldX;
        }
        return x.name().toLower() < y.name().toLower();
    });
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QList<Product> products = bench::benchShop(kProducts);
    const QList<QList<SoldItem>> sales = recentSales();
    const QHash<QString, Decimal> sold = soldCounts(sales);
    const QStringList favouriteIds = favourites();
    const QSet<QString> favourite(favouriteIds.begin(), favouriteIds.end());
    const std::vector<Keystroke> typed = keystrokes();

    QElapsedTimer timer;
    std::vector<double> prepare;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        SaleCatalogue prepared(products);
        prepared.setSoldCounts(sold);
        prepared.setFavourites(favouriteIds);
        for (const SaleSort sort : {SaleSort::Favourites, SaleSort::TopSellers, SaleSort::Alphabetical})
            prepared.order(sort);
        prepare.push_back(timer.nsecsElapsed() / 1e6);
    }
    SaleCatalogue catalogue(products);
    catalogue.setSoldCounts(sold);
    catalogue.setFavourites(favouriteIds);

    std::vector<double> prepared, plain;
    size_t preparedRows = 0, plainRows = 0;
    for (int round = 0; round < rounds; ++round) {
        // Keystroke by keystroke the two take turns, so both see the same machine load.
        for (const Keystroke& key : typed) {
            timer.restart();
            const std::vector<int> fast = catalogue.visible(key.sort, key.search, key.category);
            prepared.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            const std::vector<int> slow = plainScan(products, sold, favourite, key);
            plain.push_back(timer.nsecsElapsed() / 1e6);
            preparedRows += fast.size();
            plainRows += slow.size();
            if (fast != slow) {
                std::fprintf(stderr, "the two orders differ for \"%s\"\n", qPrintable(key.search));
                return 1;
            }
        }
    }

    // The same keystrokes as the screen takes them: its controller over the providers, and the grid of
    // tiles of the wide layout bound to it and painted.
    std::vector<double> screen;
    size_t screenRows = 0;
    {
        QTemporaryDir folder;
        auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        const QDateTime at = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < sales.size(); ++i) {
            Json items = Json::array();
            for (const SoldItem& item : sales[i])
                items.push_back(
                    Json{{"product_id", sstr(item.productId)}, {"quantity", item.quantity.toStdString()}});
            const QDateTime when = at.addSecs(-i);
            SharedFuture<qint64>::start(db->enqueue(OutboxOpChanges::insert(
                QStringLiteral("sale-%1").arg(i), kBusiness, kUser, QStringLiteral("create_sale"),
                qstr(Json{{"p_items", items}}.dump()), when, when)));
        }
        SharedFuture<void>::start(
            db->setValue(kv::favProducts(kBusiness).name(), favouriteIds.join(QLatin1Char(','))));
        ProviderContainer container({
            databaseProvider.overrideWithValue(db),
            currentUserIdProvider.overrideWithValue(std::optional<QString>(kUser)),
            membershipProvider.overrideWithValue(
                std::optional<Membership>(Membership(QStringLiteral("America/Havana"), kBusiness,
                                                     QStringLiteral("Bodega"), QStringLiteral("seller")))),
            productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
            categoriesProvider.overrideWithValue(QList<ProductCategory>{}),
            shiftGateProvider.overrideWithValue(false),
            salesRepositoryProvider.overrideWithValue(std::make_shared<SalesRepository>(db, nullptr)),
        });
        auto controller = std::make_unique<NewSaleController>(container);
        auto loaded = SharedFuture<void>::start(controller->loadRecent());
        while (!loaded.isReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (controller->recentSales().size() != kSales ||
            controller->favourites().size() != favouriteIds.size()) {
            std::fprintf(stderr, "the recent sales or favourites did not load\n");
            return 1;
        }
        ProductGrid grid([](QWidget* parent) { return new ProductTile(parent); },
                         [&](ProductCell* cell, int row) {
                             const Product& product = controller->visibleProduct(row);
                             cell->bind({product, controller->inCartQuantity(product.id()),
                                         controller->atLimit(product), controller->isFavourite(product.id()),
                                         [] {}, [] {}, [] {}, [] {}});
                         },
                         [&](int row) { return controller->visibleProduct(row).id(); });
        grid.setSpec(GridSpec{130, 96, 8, QMargins(16, 8, 16, 16)});
        grid.resize(900, 700);
        grid.show();
        QObject::connect(controller.get(), &NewSaleController::listChanged, &grid,
                         [&] { grid.setCount(controller->visibleCount(), true); });
        QCoreApplication::processEvents();
        for (int round = 0; round < rounds; ++round)
            for (const Keystroke& key : typed) {
                timer.restart();
                controller->setSort(key.sort);
                if (controller->categoryFilter() != key.category)
                    controller->chooseCategory(key.category);
                controller->setSearchText(key.search);
                grid.viewport()->repaint();
                screen.push_back(timer.nsecsElapsed() / 1e6);
                screenRows += size_t(controller->visibleCount());
            }
        // The grid asks the controller for its rows until it is emptied.
        grid.setCount(0);
        controller.reset();
        container.dispose();
        auto closed = SharedFuture<void>::start(db->close());
        while (!closed.isReady())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    if (screenRows != preparedRows || plainRows != preparedRows) {
        std::fprintf(stderr, "the ways disagree: %zu rows, %zu plain, %zu on the screen\n", preparedRows,
                     plainRows, screenRows);
        return 1;
    }
    const double goal = median(screen);
    std::printf("products: %d, recent sales: %d, keystrokes: %zu x %d rounds\n", kProducts, kSales,
                typed.size(), rounds);
    std::printf("prepare the catalogue (on a product change): median %8.3f ms\n", median(prepare));
    std::printf("filter+sort, prepared catalogue:  median %8.3f ms  (max %.3f ms)\n", median(prepared),
                maxOf(prepared));
    std::printf("filter+sort, plain scan:          median %8.3f ms  (max %.3f ms)\n", median(plain),
                maxOf(plain));
    std::printf("keystroke: controller, grid bound and painted: median %8.3f ms  (max %.3f ms)\n", goal,
                maxOf(screen));
    std::printf("goal: a keystroke of at most %.0f ms: %s\n", kGoalMs, goal <= kGoalMs ? "met" : "not met");
    return 0;
}
