// Opens "Inicio" over a shop of 20,000 products (mirrored on the device) and a year of sales, against the
// test backend on loopback, and times it from the screen's construction to the figures shown: today's count
// and total, the week's and month's totals with the best sellers, and the day goal (the weekday average) of
// an administrator. Beside it, in the same run, the bare fetch of the same answers: the membership, then the
// pages of today's sales, the report pair, the weekday average and the pending orders, all at once, straight
// through the backend client with nothing kept or shown. The two take turns, the order changing each round;
// prints the medians, their ratio and whether it meets the goal (at most 1.5).
//
// The backend answers from a thread of its own, as a server does from its own machine: on the UI thread it
// would wait for every frame the screen paints before working out an answer, and the open side would pay
// for its painting twice.

#include "bench_support.h"
#include "core/async/shared_future.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dashboard/ui/dashboard_screen.h"
#include "features/outbox_kinds.h"
#include "features/products/data/product_refresh.h"
#include "features/products/data/products_providers.h"
#include "features/reports/data/period.h"
#include "support/backend/catalog_order_procedures.h"
#include "support/backend/demo_catalogue.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/backend/report_procedures.h"
#include "support/backend/sale_change_procedures.h"
#include "support/test_client.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int kProducts = 20000;
constexpr int kDays = 365;
constexpr double kGoalRatio = 1.5;

// Sleeps in the event loop until `done` holds, checking after every event; false after five minutes.
bool runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    guard.start(std::chrono::minutes(5));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    const bool finished = done() || loop.exec() == 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return finished;
}

template <typename T> T await(QCoro::Task<T> task) {
    auto future = SharedFuture<T>::start(std::move(task));
    if (!runUntil([&] { return future.isReady(); }))
        throw std::runtime_error("timed out");
    if constexpr (std::is_void_v<T>)
        future.result();
    else
        return future.result();
}

// What the dashboard reads, fetched the plainest way: every call started before any is awaited.
QCoro::Task<int> bareFetch(BackendClient* client, std::shared_ptr<AppDatabase> db, QString userId) {
    const std::optional<Json> map = co_await readMembershipMap(client, db, userId);
    const QString business = qstr(map->value("business_id", std::string()));
    const QDate today = businessNow().date();
    const auto utc = [](const QDate& day) { return sstr(utcIsoText(businessUtc(businessWall(day)))); };
    const Period week = Period::week(today);
    const Period month = Period::month(today);
    const std::string tomorrow = utc(today.addDays(1));
    auto report = SharedFuture<Json>::start(
        client
            ->rpc(QStringLiteral("sales_report"), Json{{"p_business", sstr(business)},
                                                       {"p_from", utc(std::min(week.start(), month.start()))},
                                                       {"p_to", tomorrow},
                                                       {"p_granularity", "day"}})
            .timeout(kDashboardLimit));
    auto top = SharedFuture<Json>::start(
        client
            ->rpc(QStringLiteral("top_products"), Json{{"p_business", sstr(business)},
                                                       {"p_from", sstr(month.utcStart())},
                                                       {"p_to", tomorrow},
                                                       {"p_limit", kDashboardTopProducts}})
            .timeout(kDashboardLimit));
    auto average = SharedFuture<Json>::start(
        client
            ->rpc(QStringLiteral("sales_report"), Json{{"p_business", sstr(business)},
                                                       {"p_from", utc(today.addDays(-56))},
                                                       {"p_to", utc(today)},
                                                       {"p_granularity", "day"}})
            .timeout(kWeekdayAverageLimit));
    ApiQuery orders = client->from(QStringLiteral("catalog_orders")).select(QStringLiteral("id"));
    orders.eq(QStringLiteral("business_id"), sstr(business)).eq(QStringLiteral("status"), "pending");
    auto pending = SharedFuture<std::vector<Json>>::start(orders.timeout(Millis(10000)));
    int rows = 0;
    for (int offset = 0;; offset += kTodayPageRows) {
        ApiQuery page = client->from(QStringLiteral("sales")).select(QStringLiteral("total_cup"));
        page.eq(QStringLiteral("business_id"), sstr(business))
            .eq(QStringLiteral("status"), "completed")
            .gte(QStringLiteral("sold_at"), utc(today))
            .order(QStringLiteral("sold_at"))
            .order(QStringLiteral("id"))
            .range(offset, offset + kTodayPageRows - 1);
        const std::vector<Json> read = co_await page.timeout(kTodayLimit);
        rows += int(read.size());
        if (int(read.size()) < kTodayPageRows)
            break;
    }
    rows += int((co_await report).size()) + int((co_await top).size()) + int((co_await average).size());
    rows += int((co_await pending).size());
    co_return rows;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerOutboxKinds();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    // The backend is made, seeded and destroyed on its thread, where its sockets live.
    QThread serverThread;
    serverThread.setObjectName(QStringLiteral("bench-backend"));
    serverThread.start();
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    const auto onServer = [&serverSide](const std::function<void()>& work) {
        QMetaObject::invokeMethod(&serverSide, work, Qt::BlockingQueuedConnection);
    };
    std::unique_ptr<TestBackend> server;
    quint16 port = 0;
    QString url;
    const QString password = QStringLiteral("clave del banco");
    DemoShop shop;
    std::size_t productRows = 0, saleRows = 0;
    onServer([&] {
        server = std::make_unique<TestBackend>();
        TestBackend& backend = *server;
        shop = seedDemoShop(backend, QStringLiteral("bench@verallo.test"), password);
        seedDemoCatalogue(backend, shop, kProducts - 20);
        installOutboxProcedures(backend);
        installProductProcedures(backend);
        installReportProcedures(backend);
        installCatalogOrderProcedures(backend);
        seedDemoSalesHistory(backend, shop, QDateTime::currentDateTimeUtc(), kDays);
        productRows = backend.table(QStringLiteral("products")).size();
        saleRows = backend.table(QStringLiteral("sales")).size();
        port = backend.listen();
        url = backend.url();
    });
    const auto stopServer = [&] {
        onServer([&] {
            server->releaseHangingConnections();
            server.reset();
        });
        serverThread.quit();
        serverThread.wait();
    };
    if (port == 0) {
        std::fprintf(stderr, "bench_dashboard_open: cannot listen on loopback\n");
        stopServer();
        return 1;
    }
    QTemporaryDir sessionFolder;
    const QString sessionFile = sessionFolder.filePath(QStringLiteral("session.json"));
    auto session = std::make_shared<SecureSessionStore>(std::make_shared<test::InMemoryKeystore>(),
                                                        [sessionFile] { return sessionFile; });
    auto backendClient = std::make_unique<BackendClient>(url, session);
    BackendClient* client = backendClient.get();
    await(client->auth().signInWithPassword(shop.email, password));

    QTemporaryDir folder;
    auto db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    // The device already holds the shop's products: opening the home screen downloads none.
    await(refreshProducts(*db, *client, shop.businessId));
    auto sync = std::make_shared<SyncService>(*db, *client, std::make_shared<LifecycleSource>());
    std::printf("shop: %zu products, %zu sales over %d days\n", productRows, saleRows, kDays);

    std::vector<double> open, bare;
    for (int round = 0; round < rounds; ++round) {
        const bool openFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            QElapsedTimer timer;
            if ((side == 0) == openFirst) {
                ProviderContainer container({backendProvider.overrideWithValue(client),
                                             databaseProvider.overrideWithValue(db),
                                             syncServiceProvider.overrideWithValue(sync)});
                timer.start();
                {
                    DashboardScreen screen(container);
                    screen.resize(1280, 900);
                    screen.show();
                    const bool shown = runUntil([&] {
                        container.flush();
                        const DashboardView& view = screen.flow()->view();
                        return view.today == DashboardView::Today::Data && view.hasReport &&
                               (view.goalPercent || view.goalPending) && !view.tiles.isEmpty();
                    });
                    if (!shown) {
                        const DashboardView& view = screen.flow()->view();
                        std::fprintf(stderr,
                                     "bench_dashboard_open: the figures never showed (today %d, report %d, "
                                     "goal %d, tiles %d)\n",
                                     int(view.today), int(view.hasReport),
                                     int(view.goalPercent.has_value() || view.goalPending),
                                     int(view.tiles.size()));
                        stopServer();
                        return 1;
                    }
                    // The frame that shows them.
                    screen.repaint();
                    open.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                container.dispose();
            } else {
                timer.start();
                const int rows = await(bareFetch(client, db, shop.userId));
                bare.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (rows == 0) {
                    std::fprintf(stderr, "bench_dashboard_open: the bare fetch read nothing\n");
                    stopServer();
                    return 1;
                }
            }
        }
    }
    const double openMedian = median(open);
    const double bareMedian = median(bare);
    const double ratio = bareMedian > 0 ? openMedian / bareMedian : 0;
    std::printf("open Inicio to figures shown: %.1f ms (median of %d)\n", openMedian, rounds);
    std::printf("bare fetch of the same answers: %.1f ms (median of %d)\n", bareMedian, rounds);
    std::printf("ratio %.2f, goal at most %.1f: %s\n", ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "not met");
    sync->dispose();
    await(db->close());
    backendClient.reset();
    stopServer();
    return 0;
}
