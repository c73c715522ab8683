// Syncs 1,000 queued sales through SyncService against the test backend on loopback, and beside it posts the
// same 1,000 sales with a plain QNetworkAccessManager loop (one request after the other, as the sync does),
// in the same run. Prints both times and their ratio.

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/test_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

using namespace verallo;

namespace {

constexpr int saleCount = 1000;
constexpr int rounds = 5;

class MemoryKeystore : public KeystoreKv {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto it = m_values.find(key);
        co_return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        m_values[key] = value;
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        m_values.erase(key);
        co_return;
    }

private:
    std::map<QString, QString> m_values;
};

// The bench runs outside exec(): objects the network stack hands to deleteLater are deleted here, or the
// posted-event queue would grow through the whole run and slow down every later turn.
void spin() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

template <typename T> T await(QCoro::Task<T> task) {
    auto future = SharedFuture<T>::start(std::move(task));
    QDeadlineTimer deadline(std::chrono::minutes(5));
    while (!future.isReady()) {
        if (deadline.hasExpired())
            throw std::runtime_error("timed out");
        spin();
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;

    TestBackend backend;
    if (backend.listen() == 0) {
        std::fprintf(stderr, "bench_sync: cannot listen on loopback\n");
        return 1;
    }
    const DemoShop shop =
        seedDemoShop(backend, QStringLiteral("bench@verallo.test"), QStringLiteral("bench-pass"));
    installOutboxProcedures(backend);
    Json& product = backend.table(QStringLiteral("products"))[0];
    product["stock_quantity"] = 100000000;
    const std::string productId = product["id"].get<std::string>();

    const QString sessionFile = folder.filePath(QStringLiteral("session.json"));
    BackendClient client(backend.url(),
                         std::make_shared<SecureSessionStore>(std::make_shared<MemoryKeystore>(),
                                                              [sessionFile] { return sessionFile; }));
    await(client.auth().signInWithPassword(shop.email, shop.password));
    const QByteArray bearer = "Bearer " + client.auth().currentSession()->accessToken.toUtf8();

    AppDatabase db(folder.filePath(QStringLiteral("verallo.sqlite")));
    SyncService sync(db, client, std::make_shared<LifecycleSource>());
    QNetworkAccessManager http;

    std::vector<double> syncMs, plainMs;
    for (int round = 0; round < rounds; ++round) {
        // Queue (not timed), then one forced pass sends them all.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < saleCount; ++i) {
            const QString key = newKey();
            await(db.enqueue(
                OutboxOpsCompanion::insert(key, shop.businessId, shop.userId, QStringLiteral("create_sale"),
                                           qstr(salePayload(shop, productId, key).dump()), now, now)));
        }
        QElapsedTimer timer;
        timer.start();
        const SyncReport report = await(sync.run(shop.businessId, true).task());
        syncMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (report.synced != saleCount || report.offline) {
            std::fprintf(stderr, "bench_sync: pass sent %d of %d (offline %d)\n", report.synced, saleCount,
                         int(report.offline));
            return 1;
        }

        // The same posts in a plain loop.
        std::vector<QByteArray> bodies;
        for (int i = 0; i < saleCount; ++i) {
            Json payload = salePayload(shop, productId, newKey());
            payload["p_origin"] = "online";
            bodies.push_back(QByteArray::fromStdString(payload.dump()));
        }
        QNetworkRequest request(QUrl(backend.url() + QStringLiteral("/rpc/create_sale")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("authorization", bearer);
        timer.restart();
        for (const QByteArray& body : bodies) {
            QNetworkReply* reply = http.post(request, body);
            while (!reply->isFinished())
                spin();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                std::fprintf(stderr, "bench_sync: plain post failed: %s\n", reply->readAll().constData());
                return 1;
            }
            reply->deleteLater();
        }
        plainMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        backend.clearLog();
        std::printf("round %d: sync %.1f ms, plain %.1f ms\n", round + 1, syncMs.back(), plainMs.back());
    }

    const double syncMedian = median(syncMs), plainMedian = median(plainMs);
    std::printf("%d queued sales, median of %d rounds\n", saleCount, rounds);
    std::printf("  SyncService pass:   %8.1f ms (%.2f ms per sale)\n", syncMedian, syncMedian / saleCount);
    std::printf("  plain HTTP loop:    %8.1f ms (%.2f ms per post)\n", plainMedian, plainMedian / saleCount);
    std::printf("  ratio:              %8.2f (goal <= 1.3)\n", syncMedian / plainMedian);
    await(db.close());
    return 0;
}
