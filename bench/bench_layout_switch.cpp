// Crossing the 760 px layout switch with the biggest screens open: the whole program (root, router, shell and
// the real screens) over the test backend, a shop of 20,000 products, the home, product list, inventory,
// stock count, sales history and new-sale pages visited so that their branches keep them, then the window
// resized from 1280 px to 700 px and back, each time until the new layout is painted. The text scale of the
// window's width changes with the switch, so every text of the program is sized again. Both ways with no
// accessibility client and with one (as for a screen-reader user, every widget then has its accessible
// object). Beside it, in the same run, the data those screens show after the switch built alone: the
// new-sale list filtered and ordered and its cells' texts, the inventory's and the stock count's rows.
// Prints the medians and whether each way stays under 0.3 s, and what opening a page hidden at a crossing
// then costs beside opening it with no crossing. Arguments: the rounds (5), and a folder where
// the window's look right after the first crossing each way is saved (narrow.png, wide.png).

#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "bench_support.h"
#include "core/backend/backend_auth.h"
#include "core/database/app_database.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/features.h"
#include "features/inventory/data/inventory_screen_flow.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/outbox_kinds.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/sale_catalogue.h"
#include "features/sales/ui/product_cell.h"
#include "support/event_loop.h"
#include "support/first_run_done.h"
#include "support/test_client.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::maxOf;
using bench::median;

namespace {

constexpr int kProducts = 20000;
constexpr double kGoalMs = 300.0;
constexpr int kWide = 1280;
constexpr int kNarrow = 700;
const QString kShop = QStringLiteral("b-1");
const QString kEmail = QStringLiteral("ana@example.com");
const QString kPassword = QStringLiteral("clave segura");

// Lets the program do what is pending (answers, layouts, lazy rows) for a moment.
void settleFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Resizes the window to `width` and returns the milliseconds until its new layout is painted: the resize
// delivered, the layouts and restyles it asked for done, and the window painted.
double crossTo(VeralloApp& root, int width) {
    QElapsedTimer timer;
    timer.start();
    root.resize(width, 800);
    while (root.width() != width)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    root.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The data the screens show after the switch, the plainest way: the new-sale list filtered and ordered, the
// texts of its first screenful of cells, the inventory's figures and rows, and the stock count's rows.
qsizetype screensData(const QList<Product>& products, ProviderContainer& container) {
    SaleCatalogue catalogue(products);
    const std::vector<int> shown = catalogue.visible(SaleSort::Favourites, QString(), std::nullopt);
    qsizetype characters = 0;
    for (size_t i = 0; i < std::min<size_t>(shown.size(), 60); ++i)
        characters += ProductCellFacts::of(products[shown[i]]).accessibleLabel.size();
    InventoryScreenFlow inventory(container, std::nullopt);
    characters += QString::number(inventory.figures().products).size();
    const QList<Product>& listed = inventory.shown();
    for (qsizetype i = 0; i < std::min<qsizetype>(listed.size(), 40); ++i)
        characters += listed[i].name().size() + Money::qty(listed[i].minStock()).size() +
                      Money::qty(listed[i].availableStock()).size();
    StockCountFlow flow(container);
    const QList<Product> counted = flow.visible(QString(), std::nullopt);
    for (qsizetype i = 0; i < std::min<qsizetype>(counted.size(), 40); ++i)
        characters += counted[i].name().size() + Money::qty(counted[i].availableStock()).size();
    return characters + qsizetype(shown.size());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verallo"));
    QApplication::setOrganizationName(QStringLiteral("VeralloBench"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A folder to save what the window shows right after the first crossing each way, to look at.
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    registerOutboxKinds();
    registerFeatures();
    VeralloApp::setPlatformDarkForTesting(false);
    VeralloApp::setPlatformTextScaleForTesting(1.0);

    test::TestClient net;
    const QString userId = net.backend.addUser(kEmail, kPassword);
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    test::markFirstRunDone(*db, userId);
    const QList<Product> products = bench::benchShop(kProducts);
    QList<ProductCategory> categories;
    for (int i = 0; i < 9; ++i)
        categories.append(
            ProductCategory{QStringLiteral("cat-%1").arg(i), QStringLiteral("Pasillo %1").arg(i + 1)});
    const std::optional<Membership> shop(Membership(QStringLiteral("America/Havana"), kShop,
                                                    QStringLiteral("Bodega"), QStringLiteral("admin")));
    auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(net.client.get()),
        databaseProvider.overrideWithValue(db),
        membershipProvider.overrideWith([shop](Ref& ref) {
            const bool signedIn = ref.watch(currentUserIdProvider).has_value();
            return detail::readyTask(signedIn ? shop : std::nullopt);
        }),
        paymentConfigProvider.overrideWith([](Ref&) { return detail::readyTask(PaymentConfig{}); }),
        currentRateProvider.overrideWith(
            [](Ref&) { return detail::readyTask(std::optional<ExchangeRate>()); }),
        productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
        categoriesProvider.overrideWith([categories](Ref&) { return detail::readyTask(categories); }),
    });

    int failures = 0;
    std::vector<double> data;
    std::vector<double> toNarrow[2], toWide[2];
    std::vector<double> openPlain, openAfterCrossing;
    {
        VeralloApp root(*container, SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        root.resize(kWide, 800);
        root.show();
        test::await(net.client->auth().signInWithPassword(kEmail, kPassword));
        Router* router = container->read(routerProvider);
        for (const QString& page : {QStringLiteral("/inicio"), QStringLiteral("/productos"),
                                    QStringLiteral("/inventario"), QStringLiteral("/inventario/conteo"),
                                    QStringLiteral("/mas/historial"), QStringLiteral("/venta")}) {
            router->go(page);
            const bool reached = test::runUntil([&] {
                container->flush();
                return router->currentLocation() == page;
            });
            if (!reached) {
                std::fprintf(stderr, "bench_layout_switch: %s never showed (at %s)\n", qPrintable(page),
                             qPrintable(router->currentLocation()));
                return 1;
            }
            settleFor(400);
        }
        const int widgets = int(QApplication::allWidgets().size());
        // One crossing each way before the figures: the first narrow layout of a page is laid out then.
        const double firstNarrow = crossTo(root, kNarrow);
        if (!shots.isEmpty())
            root.grab().save(shots + QStringLiteral("/narrow.png"));
        const double firstWide = crossTo(root, kWide);
        if (!shots.isEmpty())
            root.grab().save(shots + QStringLiteral("/wide.png"));
        std::printf("%d widgets; the first crossings: to narrow %.1f ms, to wide %.1f ms\n", widgets,
                    firstNarrow, firstWide);
        std::fflush(stdout);
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            if (screensData(products, *container) == 0) {
                std::fprintf(stderr, "bench_layout_switch: no data\n");
                return 1;
            }
            data.push_back(double(timer.nsecsElapsed()) / 1e6);
            for (const bool reader : {false, true}) {
                QAccessible::setActive(reader);
                toNarrow[reader].push_back(crossTo(root, kNarrow));
                std::printf("round %d, %s: to narrow %.1f ms\n", round + 1,
                            reader ? "screen reader" : "no reader", toNarrow[reader].back());
                if (root.textScale() != 1.0)
                    ++failures;
                toWide[reader].push_back(crossTo(root, kWide));
                std::printf("round %d, %s: to wide %.1f ms\n", round + 1,
                            reader ? "screen reader" : "no reader", toWide[reader].back());
                std::fflush(stdout);
                if (root.textScale() == 1.0)
                    ++failures;
            }
        }
        QAccessible::setActive(false);
        // What a crossing leaves for later: a page hidden at it is brought up to date when it is next shown.
        // Opening the product list from the home, once with no crossing since it was last shown and once
        // right after a crossing.
        const auto open = [&](const QString& page) {
            QElapsedTimer timer;
            timer.start();
            router->go(page);
            test::runUntil([&] {
                container->flush();
                return router->currentLocation() == page;
            });
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            root.repaint();
            return double(timer.nsecsElapsed()) / 1e6;
        };
        for (int round = 0; round < rounds; ++round) {
            for (const bool crossed : {false, true}) {
                open(QStringLiteral("/inicio"));
                settleFor(100);
                if (crossed)
                    crossTo(root, root.width() == kWide ? kNarrow : kWide);
                (crossed ? openAfterCrossing : openPlain).push_back(open(QStringLiteral("/productos")));
                settleFor(100);
            }
        }
        std::printf("layout switch %d <-> %d px with the home, product list, inventory, stock count, history "
                    "and new-sale pages open, %d products, %d widgets, %d rounds\n",
                    kWide, kNarrow, kProducts, widgets, rounds);
    }
    container.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (failures) {
        std::fprintf(stderr, "bench_layout_switch: the text scale did not follow the width\n");
        return 1;
    }
    std::printf("the screens' data alone (baseline):        median %8.2f ms\n", median(data));
    const char* names[2] = {"no accessibility client", "screen reader          "};
    bool met = true;
    for (const bool reader : {false, true}) {
        std::printf("to narrow, %s:    median %8.2f ms  (max %.2f ms)\n", names[reader],
                    median(toNarrow[reader]), maxOf(toNarrow[reader]));
        std::printf("to wide,   %s:    median %8.2f ms  (max %.2f ms)\n", names[reader],
                    median(toWide[reader]), maxOf(toWide[reader]));
        met = met && median(toNarrow[reader]) < kGoalMs && median(toWide[reader]) < kGoalMs;
    }
    std::printf("opening the product list from the home:    median %8.2f ms; right after a crossing, "
                "brought up to date as it shows: median %8.2f ms\n",
                median(openPlain), median(openAfterCrossing));
    std::printf("goal: each way under %.0f ms, with and without the screen reader: %s\n", kGoalMs,
                met ? "met" : "not met");
    return 0;
}
