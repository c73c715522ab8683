// Syncs 1,000 queued sales through SyncService against the test backend on loopback, and beside it posts the
// same 1,000 sales with a plain QNetworkAccessManager loop (one request after the other, as the sync does),
// in the same run. The two sides take turns, the order changing from round to round; prints the medians of
// both times and the median of the rounds' ratios.

#include "bench_support.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "features/outbox_kinds.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/test_backend.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace verallo;
using verallo::bench::median;

namespace {

constexpr int saleCount = 1000;
constexpr int defaultRounds = 15;

// Waits the way the application does: the thread sleeps in its event loop until the work is done. (A polling
// loop around processEvents(flags, ms) never blocks, keeps a core busy and, on a loaded machine, takes it
// from the database thread and the backend.) Returns false when the guard fires.
bool runLoop(const std::function<void(QEventLoop&)>& begin) {
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
    guard.start(std::chrono::minutes(5));
    begin(loop);
    const bool finished = loop.exec() == 0;
    // Objects handed to deleteLater outside any loop level would otherwise pile up through the whole run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return finished;
}

template <typename T> T await(QCoro::Task<T> task) {
    auto future = SharedFuture<T>::start(std::move(task));
    if (!future.isReady()) {
        // The callback may outlive a loop that timed out.
        auto loopAlive = std::make_shared<QEventLoop*>(nullptr);
        const bool finished = runLoop([&](QEventLoop& loop) {
            *loopAlive = &loop;
            future.onComplete([loopAlive] {
                if (*loopAlive)
                    (*loopAlive)->quit();
            });
        });
        *loopAlive = nullptr;
        if (!finished)
            throw std::runtime_error("timed out");
    }
    if constexpr (std::is_void_v<T>)
        future.result();
    else
        return future.result();
}

Json salePayload(const DemoShop& shop, const std::string& productId, const QString& key) {
    return Json{
        {"p_business", sstr(shop.businessId)},
        {"p_idempotency_key", sstr(key)},
        {"p_items", Json::array({Json{
                        {"product_id", productId}, {"quantity", "1"}, {"expected_unit_price_cup", "180"}}})},
        {"p_discount_cup", "0"},
        {"p_payment_method", "cup_cash"},
        {"p_payment_status", "paid"},
        {"p_notes", nullptr},
        {"p_exchange_rate_id", nullptr},
        {"p_sold_at", nullptr}};
}

QString newKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerOutboxKinds();
    // An optional first argument sets the number of rounds (1 for a profiler run).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : defaultRounds;
    test::TestClient net;
    QTemporaryDir& folder = net.folder;
    TestBackend& backend = net.backend;
    if (net.port == 0) {
        std::fprintf(stderr, "bench_sync: cannot listen on loopback\n");
        return 1;
    }
    const DemoShop shop =
        seedDemoShop(backend, QStringLiteral("bench@verallo.test"), QStringLiteral("bench-pass"));
    installOutboxProcedures(backend);
    Json& product = backend.table(QStringLiteral("products"))[0];
    product["stock_quantity"] = 100000000;
    const std::string productId = product["id"].get<std::string>();

    BackendClient& client = *net.client;
    await(client.auth().signInWithPassword(shop.email, shop.password));

    AppDatabase db(folder.filePath(QStringLiteral("verallo.sqlite")));
    SyncService sync(db, client, std::make_shared<LifecycleSource>());
    QNetworkAccessManager http;

    const QByteArray bearer = "Bearer " + client.auth().currentSession()->accessToken.toUtf8();
    QNetworkRequest request(QUrl(backend.url() + QStringLiteral("/rpc/create_sale")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("authorization", bearer);

    // One forced pass over 1,000 freshly queued sales (queueing is not timed).
    const auto timeSync = [&]() -> double {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < saleCount; ++i) {
            const QString key = newKey();
            await(db.enqueue(
                OutboxOpChanges::insert(key, shop.businessId, shop.userId, QStringLiteral("create_sale"),
                                        qstr(salePayload(shop, productId, key).dump()), now, now)));
        }
        QElapsedTimer timer;
        timer.start();
        const SyncReport report = await(sync.run(shop.businessId, true).task());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (report.synced != saleCount || report.offline) {
            std::fprintf(stderr, "bench_sync: pass sent %d of %d (offline %d)\n", report.synced, saleCount,
                         int(report.offline));
            std::exit(1);
        }
        return ms;
    };

    // The same posts, one after the other, each sent from the previous one's answer inside one event loop.
    const auto timePlain = [&]() -> double {
        std::vector<QByteArray> bodies;
        for (int i = 0; i < saleCount; ++i) {
            Json payload = salePayload(shop, productId, newKey());
            payload["p_origin"] = "online";
            bodies.push_back(QByteArray::fromStdString(payload.dump()));
        }
        QElapsedTimer timer;
        timer.start();
        size_t next = 0;
        QByteArray failure;
        std::function<void(QEventLoop&)> post = [&](QEventLoop& loop) {
            QNetworkReply* reply = http.post(request, bodies[next++]);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                reply->deleteLater();
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                    failure = reply->readAll();
                    loop.exit(2);
                } else if (next < bodies.size()) {
                    post(loop);
                } else {
                    loop.quit();
                }
            });
        };
        const bool finished = runLoop(post);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!finished) {
            std::fprintf(stderr, "bench_sync: plain post failed: %s\n", failure.constData());
            std::exit(1);
        }
        return ms;
    };

    std::vector<double> syncMs, plainMs, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which side goes first spreads a slow stretch of the machine over both.
        double syncTime = 0, plainTime = 0;
        if (round % 2 == 0) {
            syncTime = timeSync();
            plainTime = timePlain();
        } else {
            plainTime = timePlain();
            syncTime = timeSync();
        }
        syncMs.push_back(syncTime);
        plainMs.push_back(plainTime);
        ratios.push_back(syncTime / plainTime);
        backend.clearLog();
        std::printf("round %2d: sync %7.1f ms, plain %7.1f ms, ratio %.2f\n", round + 1, syncTime, plainTime,
                    ratios.back());
    }

    const double syncMedian = median(syncMs), plainMedian = median(plainMs);
    std::printf("%d queued sales, medians of %d rounds\n", saleCount, rounds);
    std::printf("  SyncService pass:   %8.1f ms (%.2f ms per sale)\n", syncMedian, syncMedian / saleCount);
    std::printf("  plain HTTP loop:    %8.1f ms (%.2f ms per post)\n", plainMedian, plainMedian / saleCount);
    // Each round's two sides met the same machine; the median of their ratios is steadier than the ratio of
    // the medians.
    std::printf("  ratio:              %8.2f (median of the rounds' ratios; goal <= 1.3)\n", median(ratios));
    await(db.close());
    return 0;
}
