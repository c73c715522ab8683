#pragma once

#include "core/providers.h"
#include "core/sync/sync_fixture.h"
#include "features/products/data/products_providers.h"
#include "support/backend/product_procedures.h"
#include "support/business_time_guard.h"
#include "support/settle.h"

namespace verallo::test {

// The demo shop with the outbox and products procedures, its admin signed in, a local database, a sync
// service and a provider container over them, all on one fake clock.
class ProductsTest : public SyncTest {
protected:
    BusinessTimeGuard timeGuard;
    std::shared_ptr<ProductRepository> repository;
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override {
        SyncTest::SetUp();
        installProductProcedures(backend);
        repository = std::make_shared<ProductRepository>(*client, db, sync);
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()), databaseProvider.overrideWithValue(db),
            syncServiceProvider.overrideWithValue(sync)});
    }

    void TearDown() override {
        // A dropped connection makes the client send its request again: without the faults it gets an answer.
        backend.clearFaults();
        stopSyncing();
        // What the screens started goes on to the database with its answers: all of it lands before anything
        // goes away.
        settle(*db, {.network = client.get()});
        container->dispose();
        container.reset();
        repository.reset();
        sync->dispose();
        closeAll();
    }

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
        return enqueue(QStringLiteral("create_sale"),
                       Json{{"p_items", Json::array({Json{{"product_id", sstr(productId)},
                                                          {"quantity", quantity},
                                                          {"expected_unit_price_cup", "320"}}})}},
                       saleId);
    }
};

} // namespace verallo::test
