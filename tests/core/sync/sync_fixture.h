/*
 * Runs sync tests against an in-process backend and a local SQLite file, driven by one hand-moved
 * clock. A test queues rows with enqueue or enqueueSale, sends them with runPass, then reads both
 * sides: op for the local row, calls and lastParams for the requests the backend logged. SetUp
 * seeds the shop and signs in before it builds the service, and TearDown lets a running pass end
 * before anything is destroyed. expectConverged compares the two sides and belongs after a pass
 * that settled its sales and refreshed the mirror.
 */
#pragma once

#include "../backend/backend_fixture.h"
#include "core/database/app_database.h"
#include "core/json/json_decimal.h"
#include "core/sync/sync_service.h"
#include "support/backend/demo_shop.h"
#include "support/backend/outbox_procedures.h"
#include "support/backend/realtime_rooms.h"
#include "support/test_client.h"

#include <QUuid>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace verallo::test {

// The demo shop on a test backend with the outbox procedures, a signed-in admin, a local database and a sync
// service, all on one fake clock.
class SyncTest : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("correct horse");

    // Declaration order matters: scopedClock and net are handed this clock, and members are
    // destroyed in reverse, so the clock outlives both.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    TestClient net{&clock};
    // This alias, like backend and client below, refers to a member of net, so net must be
    // declared first. Resetting client empties the pointer net itself holds.
    QTemporaryDir& folder = net.folder;
    TestBackend& backend = net.backend;
    DemoShop shop;
    std::unique_ptr<BackendClient>& client = net.client;
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<LifecycleSource> lifecycle = std::make_shared<LifecycleSource>();
    std::shared_ptr<SyncService> sync;

    // The shop must be seeded before the sign-in, which uses the account given to it. The service
    // receives the database and client by reference, so it is built after both.
    void SetUp() override {
        ASSERT_NE(net.port, 0);
        shop = seedDemoShop(backend, kEmail, kPassword);
        installOutboxProcedures(backend);
        await(client->auth().signInWithPassword(kEmail, kPassword));
        db = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        sync = std::make_shared<SyncService>(*db, *client, lifecycle);
        // The flag is reached through a free function and not through the service, so it is reset
        // here to keep one test's result from reaching the next.
        syncOffline().set(false);
    }

    void TearDown() override {
        stopSyncing();
        closeAll();
    }

    // Lets a pass that is running end: hanging requests are dropped and its waits run out.
    void stopSyncing() {
        // Hanging requests are let go before the clock moves; the last step then waits until the
        // service itself reports that no pass is running.
        backend.releaseHangingConnections();
        clock.advance(std::chrono::seconds(30));
        runUntil([this] { return !sync->isRunning(); });
    }
    // The sync service, the database and the client go, in that order.
    void closeAll() {
        // The service was built on references to the database and the client, so it goes first.
        // The database is closed while its object still exists, and only then released.
        sync.reset();
        await(db->close());
        db.reset();
        client.reset();
    }

    QString business() const { return shop.businessId; }
    // Returns the backend's own row, not a copy: assigning to a field, as tests do with
    // stock_quantity, changes what the server holds.
    Json& serverProduct(int index) { return backend.table(QStringLiteral("products"))[index]; }
    QString productId(int index) { return qstr(serverProduct(index)["id"].get<std::string>()); }

    // The payload a repository queues for `kind`: every parameter of the procedure, the given values over
    // plain defaults.
    Json completePayload(const QString& kind, const QString& id, const Json& given) {
        const std::string now = sstr(clock.now().toUTC().toString(Qt::ISODateWithMs));
        // A kind with no branch below, such as undo_sale, gets only the business and whatever the
        // caller gives.
        Json payload{{"p_business", sstr(business())}};
        if (kind == QLatin1String("create_sale"))
            payload.update(Json{{"p_idempotency_key", sstr(id)},
                                {"p_items", Json::array()},
                                {"p_discount_cup", "0"},
                                {"p_payment_method", "cup_cash"},
                                {"p_payment_status", "paid"},
                                {"p_notes", nullptr},
                                {"p_exchange_rate_id", nullptr},
                                {"p_sold_at", now}});
        else if (kind == QLatin1String("start_shift"))
            payload.update(Json{{"p_id", sstr(id)},
                                {"p_started_at", now},
                                {"p_opening", "0"},
                                {"p_opening_extra", Json::object()}});
        else if (kind == QLatin1String("cash_movement"))
            payload.update(Json{{"p_id", sstr(id)},
                                {"p_shift", ""},
                                {"p_kind", "in"},
                                {"p_method", "cup_cash"},
                                {"p_amount", "0"},
                                {"p_reason", ""},
                                {"p_at", now}});
        else if (kind == QLatin1String("create_product"))
            payload.update(Json{{"p_id", sstr(id)},
                                {"p_name", ""},
                                {"p_price_cup", "0"},
                                {"p_cost_cup", "0"},
                                {"p_initial_stock", "0"},
                                {"p_min_stock", "0"},
                                {"p_unit", "unidad"},
                                {"p_allows_fraction", false},
                                {"p_sku", nullptr},
                                {"p_description", nullptr},
                                {"p_category_id", nullptr}});
        else if (kind == QLatin1String("set_manual_rate"))
            payload.update(Json{{"p_cup_per_usd", "0"}, {"p_id", sstr(id)}, {"p_effective_at", now}});
        // Applied last so the caller's values win. The merge is by top-level key: a given p_items
        // replaces the empty array whole, while an omitted p_discount_cup stays "0".
        payload.update(given);
        return payload;
    }

    // Empty arguments select the defaults: a new id, the demo business, the demo user and the
    // current time. Another businessId changes only the row; p_business in the payload still names
    // the demo shop unless given.
    QString enqueue(const QString& kind, Json given, QString id = {}, QString businessId = {},
                    QString userId = {}, std::optional<QDateTime> createdAt = {}) {
        // The id must be settled before the payload is built, because it also becomes the sale's
        // idempotency key or the p_id of the other kinds.
        if (id.isEmpty())
            id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json payload = completePayload(kind, id, given);
        const QDateTime at = createdAt.value_or(clock.now());
        await(db->enqueue(OutboxOpChanges::insert(id, businessId.isEmpty() ? business() : businessId,
                                                  userId.isEmpty() ? shop.userId : userId, kind,
                                                  qstr(payload.dump()), at, at)));
        return id;
    }

    // A sale of `quantity` of the demo product `index` at its current price.
    QString enqueueSale(int index, int quantity, Json extra = Json::object(),
                        std::optional<QDateTime> at = {}) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The price is read when the row is queued, so changing the server's price afterwards
        // leaves the row expecting the old one. Quantities travel as text: 2 becomes "2".
        Json payload{
            {"p_items",
             Json::array({Json{{"product_id", sstr(productId(index))},
                               {"quantity", std::to_string(quantity)},
                               {"expected_unit_price_cup", serverProduct(index)["price_cup"].dump()}}})},
            {"p_sold_at", sstr(clock.now().toString(Qt::ISODateWithMs))}};
        // Extra values override the ones above and, through enqueue, the defaults too. A p_items
        // given here replaces the single line.
        payload.update(extra);
        return enqueue(QStringLiteral("create_sale"), payload, id, {}, {}, at);
    }

    // Waits for the pass to end; a pass that ends by an error throws here. With force, rows still
    // waiting out their backoff are sent as well.
    SyncReport runPass(bool force = false) { return await(sync->run(business(), force).task()); }
    // The id must name an existing row, since the result is dereferenced without a check.
    OutboxOp op(const QString& id) { return *await(db->findOp(id)); }
    // Counts requests, not successes: a sale answered with 503 and then resent counts as 2.
    int calls(const QString& procedure) const {
        return backend.count(QStringLiteral("POST"), rpcPath(procedure));
    }
    // The parameters of the last call of `procedure`; null when there was none.
    Json lastParams(const QString& procedure) const {
        const QString path = rpcPath(procedure);
        Json found;
        // Each match overwrites the one before, so the last one in the log remains.
        for (const LoggedRequest& request : backend.requests())
            if (request.method == QLatin1String("POST") && request.path == path)
                found = request.json();
        return found;
    }
    // Counts the sales of all businesses, unlike expectConverged, which filters by the demo one.
    size_t sales() { return backend.table(QStringLiteral("sales")).size(); }
    QString rpcPath(const QString& procedure) const { return QStringLiteral("/rpc/") + procedure; }

    // The state every sync pass must end in, checked in one place: the server holds exactly one sale per
    // synced sale row of the business (by idempotency key) and no other, and the local mirror holds the
    // server's stock of every product of the business.
    void expectConverged() {
        // Lists rather than sets, so a duplicate shows: one synced row "a" against server keys
        // "a", "a" fails. The row id stands for the key, so a synced sale queued with a different
        // p_idempotency_key would fail too.
        std::vector<std::string> synced, onServer;
        for (const OutboxOp& row : await(db->select(db->outboxOps)))
            if (row.businessId == business() && row.kind == QLatin1String("create_sale") &&
                row.status == OutboxStatus::Synced)
                synced.push_back(sstr(row.id));
        for (const Json& sale : backend.table(QStringLiteral("sales")))
            if (sale.value("business_id", Json()) == sstr(business()))
                onServer.push_back(sale.value("idempotency_key", std::string()));
        // The two sides list their sales in unrelated orders, so both are sorted before they are
        // compared.
        std::sort(synced.begin(), synced.end());
        std::sort(onServer.begin(), onServer.end());
        EXPECT_EQ(onServer, synced) << "server sales against synced sale rows";

        // Keyed by product id, so a product present on only one side fails the check just as a
        // different stock does.
        std::map<std::string, std::string> serverStock, mirrorStock;
        for (const Json& product : backend.table(QStringLiteral("products")))
            if (product.value("business_id", Json()) == sstr(business()))
                serverStock[product.value("id", std::string())] =
                    decimalFromJson(product.value("stock_quantity", Json())).toStdString();
        for (const LocalProduct& product : await(db->select(db->localProducts)))
            if (product.businessId == business())
                mirrorStock[sstr(product.id)] = product.stockQuantity.toStdString();
        EXPECT_EQ(mirrorStock, serverStock) << "local mirror against server stock";
    }
};

} // namespace verallo::test
