// Opening "Conteo físico" in a shop of 5,000 products: from making the screen to its first frame with the
// rows shown, with no accessibility client and with one (as for a screen-reader user, every widget then has
// its accessible object). Beside it, in the same run, the rows' data alone: the products to count, each
// with its name and its line ("Sin contar", the expected stock). Prints the medians and whether opening
// stays under 0.3 s both ways, the very first time included.

#include "bench_support.h"
#include "core/database/app_database.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/inventory/data/stock_count_flow.h"
#include "features/inventory/ui/stock_count_screen.h"
#include "features/inventory/ui/stock_count_tab.h"
#include "features/products/data/products_providers.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace verallo;
using bench::median;

namespace {

constexpr int kProducts = 5000;
constexpr double kGoalMs = 300.0;
const QString kBusiness = QStringLiteral("biz");

// Runs the event loop until `done` holds; false after a minute.
bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The rows' data, the plainest way: every product to count, its name and its line.
qsizetype rowsData(ProviderContainer& container) {
    StockCountFlow flow(container);
    qsizetype characters = 0;
    for (const Product& product : flow.visible(QString(), std::nullopt)) {
        const QString line = QStringLiteral("Sin contar · esperado ") + Money::qty(product.availableStock()) +
                             QLatin1Char(' ') + product.row().unit;
        characters += product.name().size() + line.size();
    }
    return characters;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QList<Product> products = bench::benchShop(kProducts);
    QList<ProductCategory> categories;
    for (int i = 0; i < 9; ++i)
        categories.append(
            ProductCategory{QStringLiteral("cat-%1").arg(i), QStringLiteral("Pasillo %1").arg(i + 1)});
    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    ProviderContainer container({
        databaseProvider.overrideWithValue(db),
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("user"))),
        membershipProvider.overrideWithValue(std::optional<Membership>(Membership(
            QStringLiteral("America/Havana"), kBusiness, QStringLiteral("Bodega"), QStringLiteral("admin")))),
        productsProvider.overrideWithValue(AsyncValue<QList<Product>>::data(products)),
        categoriesProvider.overrideWithValue(categories),
    });

    std::vector<double> data;
    std::vector<double> open[2];
    qsizetype shownRows = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (rowsData(container) == 0) {
            std::fprintf(stderr, "bench_stock_count_open: no rows\n");
            return 1;
        }
        data.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (const bool reader : {false, true}) {
            QAccessible::setActive(reader);
            timer.restart();
            {
                StockCountScreen screen(container);
                screen.resize(1280, 900);
                screen.show();
                const bool shown = runUntil([&] {
                    StockCountTab* tab = screen.countTab();
                    return tab && tab->isLoaded() && !tab->rows().isEmpty();
                });
                if (!shown) {
                    std::fprintf(stderr, "bench_stock_count_open: the rows never showed\n");
                    return 1;
                }
                screen.repaint();
                open[reader].push_back(double(timer.nsecsElapsed()) / 1e6);
                shownRows = screen.countTab()->rows().size();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QAccessible::setActive(false);
    const double plain = median(open[0]);
    const double reader = median(open[1]);
    std::printf("stock count over %d products, %zu rows shown at first, %d rounds\n", kProducts,
                size_t(shownRows), rounds);
    std::printf("the rows' data alone (baseline):          median %8.2f ms\n", median(data));
    std::printf("the first open of the run (nothing painted before): %.2f ms\n", open[0].front());
    std::printf("open to the first frame:                  median %8.2f ms\n", plain);
    std::printf("open to the first frame, screen reader:   median %8.2f ms\n", reader);
    std::printf("goal: under %.0f ms both ways: %s\n", kGoalMs,
                plain < kGoalMs && reader < kGoalMs && open[0].front() < kGoalMs ? "met" : "not met");
    return 0;
}
