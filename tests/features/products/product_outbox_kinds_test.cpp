/*
 * Checks what a failed create_product operation leaves in the local mirror, and how realtime
 * events turn into few reads of the server's products. Both tests drive the sync against a
 * scripted backend and a clock they move by hand, so a wait of twenty seconds takes no real time.
 * A last plain test covers effectivePrice, which chooses a tier price by quantity.
 */
#include "core/sync/sync_fixture.h"

#include "features/products/data/price_tiers.h"
#include "features/products/data/product_mirror.h"

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

using ProductOutboxTest = SyncTest;

TEST_F(ProductOutboxTest, RefusedNewProductLeavesTheMirrorButATransientFailureKeepsIt) {
    const Json product{{"p_name", "Galletas"}, {"p_price_cup", "120"}, {"p_unit", "unidad"}};
    // The same id as a server product: refused for good.
    const QString taken = productId(2);
    Json refused = product;
    refused["p_id"] = sstr(taken);
    // The mirror row is written by hand, as the optimistic copy of a product not yet sent. The
    // operation is queued separately, and the shared id ties the two together.
    await(ProductMirror(*db).upsert(
        {LocalProductChanges::insert(taken, business(), "Galletas", "unidad", false, Decimal(120), Decimal(0),
                                     Decimal(0), true, clock.now())}));
    // Failing the product read keeps the pass from filling the mirror with server rows, so an
    // empty mirror below means the refused row was removed.
    backend.addFault("GET", "/rest/v1/products", Fault::answer(503, Json{{"message", "down"}}));
    const QString id = enqueue(QStringLiteral("create_product"), refused, taken);
    runPass();
    EXPECT_EQ(op(id).status, OutboxStatus::Failed);
    EXPECT_TRUE(await(db->select(db->localProducts)).isEmpty());

    // A 502 says nothing about the product itself: the operation stays Pending, the pass reports
    // offline, and the row stays because a later pass can still create it.
    backend.addFault("POST", rpcPath("create_product"), Fault::answer(502, Json{{"message", "bad gateway"}}));
    Json fresh = product;
    fresh["p_id"] = "new-product";
    await(ProductMirror(*db).upsert(
        {LocalProductChanges::insert("new-product", business(), "Galletas", "unidad", false, Decimal(120),
                                     Decimal(0), Decimal(0), true, clock.now())}));
    const QString pending = enqueue(QStringLiteral("create_product"), fresh, QStringLiteral("new-product"));
    EXPECT_TRUE(runPass().offline);
    EXPECT_EQ(op(pending).status, OutboxStatus::Pending);
    EXPECT_EQ(await(db->select(db->localProducts)).size(), 1);
}

TEST_F(ProductOutboxTest, RealtimeProductEventsRefreshTheMirrorAtMostOncePerTwentySeconds) {
    await(sync->start(business()));
    // The start makes reads of its own, so `before` is taken only once the channel is up and the
    // first run has ended.
    ASSERT_TRUE(
        runUntil([&] { return backend.realtime().connectionCount(business()) == 1 && !sync->isRunning(); }));
    const auto reads = [&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products"));
    };
    const int before = reads();

    serverProduct(0)["name"] = "Refresco renombrado";
    serverProduct(0)["updated_at"] = sstr(clock.now().toString(Qt::ISODateWithMs));
    backend.realtime().push(business(), Json{{"t", "products"}, {"table", "products"}});
    ASSERT_TRUE(runUntil([&] { return reads() == before + 1; }));
    // These six events fall inside the window opened by the first read. Together they lead to one
    // more read, so the count ends at before + 2, not before + 8.
    for (int i = 0; i < 5; ++i)
        backend.realtime().push(business(), Json{{"t", "products"}});
    backend.realtime().push(business(), Json{{"t", "alert"}, {"table", "sales"}});
    // Let every event arrive: none of them reads yet.
    ASSERT_TRUE(runUntil([&] { return clock.pendingTimers() > 0 && clock.msUntilNextTimer() <= 20000; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), before + 1);

    clock.advance(20s);
    ASSERT_TRUE(runUntil([&] { return reads() == before + 2; }));
    const auto names = [&] {
        QStringList list;
        for (const LocalProduct& product : await(db->select(db->localProducts)))
            list << product.name;
        return list;
    };
    EXPECT_TRUE(runUntil([&] { return names().contains(QStringLiteral("Refresco renombrado")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), before + 2);
}

TEST(TierUnitPrice, PicksTheLargestCheaperTierAtOrBelowTheQuantity) {
    // The tiers are unsorted, 12 appears twice and the tier at 24 is dearer than the base price of
    // 180. So 11 units pay 160, 12 pay 140, and 30 also pay 140 because the tier of 200 is passed
    // over.
    const QList<PriceTier> tiers = {{Decimal(6), Decimal(160)},
                                    {Decimal(12), Decimal(150)},
                                    {Decimal(24), Decimal(200)},
                                    {Decimal(12), Decimal(140)}};
    struct Row {
        int quantity;
        int price;
    };
    for (const Row row : {Row{1, 180}, Row{6, 160}, Row{11, 160}, Row{12, 140}, Row{30, 140}})
        EXPECT_EQ(effectivePrice(Decimal(180), tiers, Decimal(row.quantity)), Decimal(row.price))
            << row.quantity;
}

} // namespace
} // namespace verallo::test
