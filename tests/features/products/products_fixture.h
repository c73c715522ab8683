#pragma once

#include "core/backend/backend_fixture.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/products/data/products_providers.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/product_procedures.h"
#include "support/business_time_guard.h"
#include "support/test_client.h"

namespace verallo::test {

// The demo shop with the outbox and products procedures, its admin signed in, a local database, a sync
// service and a provider container over them, all on one fake clock.
class ProductsTest : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    BusinessTimeGuard timeGuard;
    FakeClock clock;
    ScopedClock scopedClock{clock};
    TestClient net{&clock};
    QTemporaryDir& folder = net.folder;
    TestBackend& backend = net.backend;
    DemoShop shop;
    std::unique_ptr<BackendClient>& client = net.client;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<SyncService> sync;
    std::shared_ptr<ProductRepository> repository;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override {
        ASSERT_NE(net.port, 0);
        shop = seedDemoShop(backend, kEmail, kPassword);
        installOutboxProcedures(backend);
        installProductProcedures(backend);
        await(client->auth().signInWithPassword(kEmail, kPassword));
        db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        sync = std::make_shared<SyncService>(*db, *client, std::make_shared<LifecycleSource>());
        repository = std::make_shared<ProductRepository>(*client, db, sync);
        syncOffline().set(false);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync)});
    }

    void TearDown() override {
        backend.releaseHangingConnections();
        clock.advance(std::chrono::seconds(30));
        runUntil([this] { return !sync->isRunning(); });
        // What the screens started goes on to the database with its answers: let the answers arrive, then
        // drain the database's worker, which answers in order, before anything goes away.
        runUntil([this] { return client->requestsInFlight() == 0; });
        for (int i = 0; i < 8; ++i) {
            await(db->getValue(QStringLiteral("drain")));
            QCoreApplication::processEvents();
        }
        container->dispose();
        container.reset();
        repository.reset();
        sync->dispose();
        sync.reset();
        await(db->close());
        db.reset();
        client.reset();
    }

    QString business() const { return shop.businessId; }
    Json& serverProduct(int index) { return backend.table(QStringLiteral("products"))[index]; }
    QString productId(int index) { return qstr(serverProduct(index)["id"].get<std::string>()); }
    QString rpcPath(const QString& procedure) const { return QStringLiteral("/rpc/") + procedure; }

    // The membership as the application reads it (it also keeps the copy the repository checks).
    Membership membership() { return *await(container->readFuture(membershipProvider).task()); }

    // Turns the signed-in admin into a seller and waits until the application reads the new membership.
    void becomeSeller() {
        for (Json& member : backend.table(QStringLiteral("business_members")))
            member["role"] = "seller";
        await(db->setValue(QStringLiteral("membership:") + net.client->auth().currentSession()->user.id,
                           QString()));
        container->invalidate(membershipProvider);
        ASSERT_TRUE(runUntil([&] {
            container->flush();
            const auto state = container->read(membershipProvider);
            return state.hasValue() && *state.valueOrNull() && !(*state.valueOrNull())->isAdmin();
        }));
    }

    void goOffline() {
        for (const char* procedure :
             {"create_product", "receive_goods", "register_stock_entry", "adjust_inventory", "create_sale"})
            backend.addFault("POST", rpcPath(QLatin1String(procedure)),
                             Fault::answer(502, Json{{"message", "bad gateway"}}));
        backend.addFault("GET", "/rest/v1/products", Fault::answer(503, Json{{"message", "down"}}));
    }

    // Waits for the product list to satisfy `ready`, then gives it.
    QList<Product> productsWhen(const std::function<bool(const QList<Product>&)>& ready) {
        QList<Product> last;
        runUntil([&] {
            const AsyncValue<QList<Product>> value = container->read(productsProvider);
            if (!value.hasValue() || value.isLoading())
                return false;
            last = *value.valueOrNull();
            return ready(last);
        });
        return last;
    }

    static std::optional<Product> find(const QList<Product>& products, const QString& id) {
        for (const Product& product : products)
            if (product.id() == id)
                return product;
        return std::nullopt;
    }

    QList<OutboxOp> outbox() { return await(db->select(db->outboxOps)); }

    // Queues a sale of `quantity` (decimal text) of one product at 320, as the sale screen does; its id.
    QString queueSale(const QString& saleId, const QString& productId, const char* quantity) {
        const Json sale{{"p_business", sstr(business())},
                        {"p_idempotency_key", sstr(saleId)},
                        {"p_items", Json::array({Json{{"product_id", sstr(productId)},
                                                      {"quantity", quantity},
                                                      {"expected_unit_price_cup", "320"}}})},
                        {"p_discount_cup", "0"},
                        {"p_payment_method", "cup_cash"},
                        {"p_payment_status", "paid"},
                        {"p_notes", nullptr},
                        {"p_exchange_rate_id", nullptr},
                        {"p_sold_at", sstr(clock.now().toString(Qt::ISODateWithMs))}};
        await(db->enqueue(OutboxOpChanges::insert(saleId, business(), shop.userId,
                                                  QStringLiteral("create_sale"), qstr(sale.dump()),
                                                  clock.now(), clock.now())));
        return saleId;
    }
};

} // namespace verallo::test
