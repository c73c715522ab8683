#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/database/app_database.h"
#include "core/json/json_decimal.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/sync/sync_service.h"
#include "features/sales/data/sales_repository.h"
#include "support/backend/dev_backend.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The dev backend as `scripts/run` uses it, stopped and started again under a program that keeps running: the
// program's database, session and outbox stay; the backend's state comes back from its folder.
class DevBackendRestartTest : public ::testing::Test {
protected:
    static inline const QString kPassword = QStringLiteral("correct horse");

    FakeClock clock;
    ScopedClock scopedClock{clock};
    QTemporaryDir data, device;
    std::unique_ptr<DevBackend> dev;
    quint16 port = 0;
    DemoShop shop;
    Json colaAtStart;
    std::unique_ptr<BackendClient> client;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<LifecycleSource> lifecycle = std::make_shared<LifecycleSource>();
    std::shared_ptr<SyncService> sync;
    std::shared_ptr<SalesRepository> sales;

    void SetUp() override {
        start(kPassword);
        shop = dev->shop();
        colaAtStart = cola();
        client = newClient(QStringLiteral("session.json"));
        await(client->auth().signInWithPassword(shop.email, kPassword));
        db = std::make_shared<AppDatabase>(device.filePath(QStringLiteral("verallo.sqlite")));
        sync = std::make_shared<SyncService>(*db, *client, lifecycle);
        sales = std::make_shared<SalesRepository>(db, sync);
        syncOffline().set(false);
    }

    void TearDown() override {
        if (dev)
            dev->backend().releaseHangingConnections();
        clock.advance(30s);
        runUntil([this] { return !sync->isRunning(); });
        sales.reset();
        sync->dispose();
        sync.reset();
        await(db->close());
        db.reset();
        client.reset();
        dev.reset();
    }

    // Starts the dev backend on the folder (on the port of the first start, once there was one).
    void start(const QString& password = {}) {
        DevBackendOptions options;
        options.dataDir = data.path();
        options.password = password;
        dev = std::make_unique<DevBackend>(options);
        ASSERT_TRUE(dev->listen(port));
        port = dev->backend().port();
    }
    void stop() {
        dev->backend().releaseHangingConnections();
        dev.reset();
    }

    std::unique_ptr<BackendClient> newClient(const QString& sessionFile) {
        const QString file = device.filePath(sessionFile);
        auto store = std::make_shared<SecureSessionStore>(std::make_shared<InMemoryKeystore>(),
                                                          [file] { return file; });
        return std::make_unique<BackendClient>(QStringLiteral("http://127.0.0.1:%1").arg(port), store);
    }

    Json& cola() { return dev->backend().table(QStringLiteral("products"))[kCola]; }
    // Sold from the program's own copy of the product: the backend may be down.
    SaleResult sell(const char* quantity) {
        const Json& product = colaAtStart;
        const Cart cart = Cart().add(
            CartLine(qstr(product["id"].get<std::string>()), qstr(product["name"].get<std::string>()),
                     decimalFromJson(product["price_cup"]), Decimal::parse(quantity), false));
        return await(sales->confirm(shop.businessId, cart, std::nullopt, true, QStringLiteral("cup_cash"),
                                    std::nullopt, {}, shop.userId));
    }
    // The shop's sales with the idempotency key `key`, as the server holds them.
    int serverSales(const QString& key) {
        int count = 0;
        for (const Json& sale : dev->backend().table(QStringLiteral("sales")))
            if (sale.value("idempotency_key", Json()) == sstr(key))
                ++count;
        return count;
    }
};

TEST_F(DevBackendRestartTest, TheShopIsAsTheLastRunLeftItAndTheQueuedSaleIsSentOnce) {
    const Decimal stock = decimalFromJson(cola()["stock_quantity"]);
    const SaleResult online = sell("2");
    ASSERT_EQ(online.op.status, OutboxStatus::Synced);

    // The server records this one, but its answer never comes back before the backend stops.
    dev->backend().addFault("POST", QStringLiteral("/rpc/create_sale"), Fault::committedThenDropped());
    const SaleResult unanswered = sell("1");
    ASSERT_EQ(unanswered.op.status, OutboxStatus::Pending);
    ASSERT_EQ(serverSales(unanswered.op.id), 1);
    stop();

    // Made while the backend is down.
    clock.advance(5min);
    const SaleResult offline = sell("3");
    ASSERT_EQ(offline.op.status, OutboxStatus::Pending);

    clock.advance(5min);
    start();
    EXPECT_TRUE(dev->restored());
    // The program's session still holds: it sends what waited without signing in again.
    const SyncReport report = await(sync->run(shop.businessId, true).task());
    EXPECT_FALSE(report.offline);
    EXPECT_EQ(await(db->findOp(unanswered.op.id))->status, OutboxStatus::Synced);
    EXPECT_EQ(await(db->findOp(offline.op.id))->status, OutboxStatus::Synced);
    EXPECT_EQ(serverSales(online.op.id), 1);
    EXPECT_EQ(serverSales(unanswered.op.id), 1);
    EXPECT_EQ(serverSales(offline.op.id), 1);
    EXPECT_EQ(decimalFromJson(cola()["stock_quantity"]), stock - Decimal(6));

    // The demo account signs in with the password of the first start, and its history holds every sale.
    std::unique_ptr<BackendClient> other = newClient(QStringLiteral("other.json"));
    await(other->auth().signInWithPassword(shop.email, kPassword));
    ApiQuery query = other->from(QStringLiteral("sales")).select(QStringLiteral("id,sale_number"));
    query.eq(QStringLiteral("business_id"), sstr(shop.businessId))
        .eq(QStringLiteral("sale_number"), *online.saleNumber);
    EXPECT_EQ(await(query).size(), 1u);
}

// `scripts/run` takes a free port when its own is taken: the photos stored before are served from the new
// one.
TEST_F(DevBackendRestartTest, StoredPhotosFollowTheBackendToAnotherPort) {
    const auto photoAddress = [this]() -> QString {
        for (const Json& product : dev->backend().table(QStringLiteral("products")))
            if (product.value("image_url", Json()).is_string())
                return qstr(product["image_url"].get<std::string>());
        return {};
    };
    ASSERT_FALSE(photoAddress().isEmpty());
    const quint16 first = port;
    stop();
    port = 0;
    start();
    ASSERT_NE(port, first);
    const QString address = photoAddress();
    EXPECT_TRUE(
        address.startsWith(dev->backend().url() + QStringLiteral("/storage/v1/object/public/productos/")))
        << qPrintable(address);
    const QString path = address.section(QStringLiteral("/productos/"), 1).section(QLatin1Char('?'), 0, 0);
    EXPECT_TRUE(dev->backend().object(path)) << "the photo itself came back too";
}

TEST_F(DevBackendRestartTest, ResetStartsAgainFromTheDemoShop) {
    ASSERT_EQ(sell("2").op.status, OutboxStatus::Synced);
    const size_t sales = dev->backend().table(QStringLiteral("sales")).size();
    stop();
    DevBackendOptions options;
    options.dataDir = data.path();
    options.reset = true;
    dev = std::make_unique<DevBackend>(options);
    ASSERT_TRUE(dev->listen(port));
    EXPECT_FALSE(dev->restored());
    EXPECT_EQ(dev->backend().table(QStringLiteral("sales")).size(), sales - 1);
    EXPECT_FALSE(dev->shop().password.isEmpty()) << "a new demo shop prints its new password";
    EXPECT_THROW(
        await(newClient(QStringLiteral("old.json"))->auth().signInWithPassword(shop.email, kPassword)),
        AuthException);
}

TEST_F(DevBackendRestartTest, ASecondBackendOnTheSameFolderIsRefused) {
    DevBackendOptions options;
    options.dataDir = data.path();
    EXPECT_THROW(DevBackend{options}, std::runtime_error);
    // The first one goes on as if nothing happened.
    EXPECT_EQ(sell("1").op.status, OutboxStatus::Synced);
}

TEST_F(DevBackendRestartTest, TheStoreHoldsNoPasswordOrTokenInTheClear) {
    const QString token = client->auth().currentSession()->accessToken;
    const QString refresh = client->auth().currentSession()->refreshToken;
    stop();
    QFile file(data.filePath(QStringLiteral("backend.sqlite")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    QFile wal(data.filePath(QStringLiteral("backend.sqlite-wal")));
    if (wal.open(QIODevice::ReadOnly))
        bytes += wal.readAll();
    EXPECT_FALSE(bytes.contains(kPassword.toUtf8()));
    EXPECT_FALSE(bytes.contains(token.toUtf8()));
    EXPECT_FALSE(bytes.contains(refresh.toUtf8()));
    start();
}

} // namespace
