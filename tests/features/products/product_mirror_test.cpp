#include "core/database/db_fixture.h"

#include "features/products/data/product_keys.h"
#include "features/products/data/product_mirror.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace verallo::test {
namespace {

using ProductMirrorTest = DatabaseTest;

QList<LocalProduct> rowsOf(const QList<SharedProductRow>& shared) {
    QList<LocalProduct> rows;
    for (const SharedProductRow& row : shared)
        rows.append(*row);
    return rows;
}

OutboxOp stockOp(const QString& id, const QString& kind, const QString& payload,
                 OutboxStatus status = OutboxStatus::Pending) {
    OutboxOp op;
    op.id = id;
    op.businessId = "b1";
    op.userId = "u1";
    op.kind = kind;
    op.payload = payload;
    op.status = status;
    return op;
}

QString sale(const QString& product, const QString& quantityJson) {
    return QStringLiteral(R"({"p_business":"b1","p_items":[{"product_id":"%1","quantity":%2}]})")
        .arg(product, quantityJson);
}

TEST(PendingQuantities, AddSalesAndSubtractEverythingThatBringsStockIn) {
    struct Case {
        const char* name;
        QList<OutboxOp> ops;
        std::map<QString, Decimal> expected;
        QStringList skipped;
    };
    const std::vector<Case> cases = {
        {"sales add up exactly",
         {stockOp("s1", "create_sale", sale("p1", "2")), stockOp("s2", "create_sale", sale("p1", "\"1.5\""))},
         {{"p1", Decimal::parse("3.5")}},
         {}},
        {"an entry subtracts",
         {stockOp("s1", "create_sale", sale("p1", "2")), stockOp("s2", "create_sale", sale("p1", "1.5")),
          stockOp("e1", "register_stock_entry", R"({"p_product":"p1","p_quantity":"4"})")},
         {{"p1", Decimal::parse("-0.5")}},
         {}},
        {"a loss raises, goods received lower",
         {stockOp("a1", "adjust_inventory", R"({"p_product":"p1","p_delta":-3})"),
          stockOp("g1", "receive_goods",
                  R"({"p_items":[{"product_id":"p2","quantity":"10"},{"product_id":"p1","quantity":1}]})")},
         {{"p1", Decimal(2)}, {"p2", Decimal(-10)}},
         {}},
        {"failed counts nothing, conflict still counts",
         {stockOp("s1", "create_sale", sale("p1", "2"), OutboxStatus::Failed),
          stockOp("s2", "create_sale", sale("p1", "1"), OutboxStatus::Conflict)},
         {{"p1", Decimal(1)}},
         {}},
        {"other kinds count nothing",
         {stockOp("c1", "collect_sale", sale("p1", "2")), stockOp("t1", "start_shift", "{}")},
         {},
         {}},
        {"a zero sum stays",
         {stockOp("s1", "create_sale", sale("p1", "2")),
          stockOp("e1", "register_stock_entry", R"({"p_product":"p1","p_quantity":2})")},
         {{"p1", Decimal(0)}},
         {}},
        {"one malformed payload is skipped whole and reported",
         {stockOp("bad-json", "create_sale", "{not json"),
          stockOp("bad-qty", "create_sale",
                  R"({"p_items":[{"product_id":"p2","quantity":"5"},{"product_id":"p1","quantity":"dos"}]})"),
          stockOp("no-field", "adjust_inventory", R"({"p_product":"p1"})"),
          stockOp("good", "create_sale", sale("p1", "2"))},
         {{"p1", Decimal(2)}},
         {"bad-json", "bad-qty", "no-field"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ProductMirror::pendingQuantities(c.ops);
        EXPECT_EQ(result.quantities, c.expected);
        EXPECT_EQ(result.skippedOpIds, c.skipped);
    }
}

TEST_F(ProductMirrorTest, UpsertKeepsAbsentColumnsAndWatchListsByByteOrder) {
    auto first = product("p1", "arroz");
    first.imageUrl = QStringLiteral("https://img/p1.jpg");
    first.showInCatalog = false;
    auto inactive = product("p2", "Zanahoria");
    inactive.isActive = false;
    await(ProductMirror(db()).upsert({first, inactive, product("p3", "Ñame"), product("x", "Otro", "b2")}));

    Recorder<QList<SharedProductRow>> products;
    products.listen(ProductMirror(db()).watch("b1"));
    ASSERT_TRUE(products.waitFor(1));
    QStringList names;
    for (const auto& p : products.values[0])
        names << p->name;
    EXPECT_EQ(names, QStringList({"Zanahoria", "arroz", "Ñame"}));

    // A refresh of p1 without image or catalogue flag keeps both; one notification for the whole batch.
    auto refreshed = product("p1", "arroz");
    refreshed.stockQuantity = Decimal::parse("9.5");
    await(ProductMirror(db()).upsert({refreshed, product("p4", "Sal")}));
    ASSERT_TRUE(products.waitFor(2));
    products.settle(db());
    products.settle(db());
    ASSERT_EQ(products.values.size(), 2u);
    const QList<LocalProduct> list = rowsOf(products.values[1]);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].name, "Sal");
    const auto& p1 = list[2];
    EXPECT_EQ(p1.id, "p1");
    EXPECT_EQ(p1.imageUrl, "https://img/p1.jpg");
    EXPECT_FALSE(p1.showInCatalog);
    EXPECT_EQ(p1.stockQuantity, Decimal::parse("9.5"));
    // A product created offline without those columns is shown in the catalogue.
    EXPECT_TRUE(list[0].showInCatalog);
}

// After its first read the watch follows only the rows written since: whatever is written, renamed, moved to
// another business, removed or rolled back, each list it gives is the one a fresh read of the whole gives.
TEST_F(ProductMirrorTest, TheWatchFollowsEachChangeAsAFreshReadWouldSeeIt) {
    await(ProductMirror(db()).upsert({product("p1", "Arroz"), product("p2", "Frijol"), product("p3", "Sal"),
                                      product("x1", "Otro", "b2")}));
    Recorder<QList<SharedProductRow>> products;
    products.listen(ProductMirror(db()).watch("b1"));
    ASSERT_TRUE(products.waitFor(1));

    auto cheaper = product("p2", "Frijol");
    cheaper.priceCup = Decimal::parse("9.25");
    auto moved = product("x1", "Otro");
    const struct {
        const char* what;
        std::function<QCoro::Task<>()> write;
    } steps[] = {
        {"a price changed", [&] { return ProductMirror(db()).upsert({cheaper}); }},
        {"renamed to the front", [&] { return ProductMirror(db()).upsert({product("p3", "Aceite")}); }},
        {"a new product and a twin name",
         [&] {
             return ProductMirror(db()).upsert({product("p4", "Ñame"), product("p0", "Arroz")});
         }},
        {"brought over from another business", [&] { return ProductMirror(db()).upsert({moved}); }},
        {"another business only", [&] { return ProductMirror(db()).upsert({product("y1", "Ajo", "b2")}); }},
        {"removed", [&]() -> QCoro::Task<> { co_await ProductMirror(db()).remove("p1"); }},
        {"sent away to another business",
         [&] { return ProductMirror(db()).upsert({product("p4", "Ñame", "b2")}); }},
    };
    for (const auto& step : steps) {
        const size_t before = products.values.size();
        const QList<SharedProductRow> previous = products.values.back();
        await(step.write());
        products.settle(db());
        products.settle(db());
        ASSERT_FALSE(products.values.empty());
        const QList<LocalProduct> whole = rowsOf(await(ProductMirror(db()).watch("b1").first()));
        EXPECT_EQ(rowsOf(products.values.back()), whole) << step.what;
        EXPECT_GE(products.values.size(), before) << step.what;
        // Every step writes only rows it changes: the others are handed on as they were, not copied.
        for (const SharedProductRow& row : products.values.back())
            for (const SharedProductRow& was : previous)
                if (was->id == row->id && *was == *row)
                    EXPECT_EQ(was, row) << step.what << ": " << qPrintable(row->id);
    }
    // A write rolled back leaves the list as it was.
    const QList<LocalProduct> kept = rowsOf(products.values.back());
    EXPECT_THROW(await(db().transaction<void>([](Executor& ex) {
                     ex.insert(LocalProducts(), product("p9", "Nuevo"));
                     ex.insert(LocalProducts(), product("p9", "Nuevo otra vez"));
                 })),
                 DatabaseException);
    await(ProductMirror(db()).upsert({product("y2", "Ajo", "b2")}));
    products.settle(db());
    products.settle(db());
    EXPECT_EQ(rowsOf(products.values.back()), kept);
    QStringList names;
    for (const LocalProduct& row : kept)
        names << row.id;
    EXPECT_EQ(names, QStringList({"p3", "p0", "p2", "x1"}));
}

QDateTime stamp(const char* time) {
    return QDateTime::fromString(QStringLiteral("2026-12-15T") + time, Qt::ISODate);
}

// Sales of user u1 in every status, last written at the times of 15 December 2026 they carry.
void storeSentAndUnsentSales(AppDatabase& db) {
    const struct {
        const char* id;
        OutboxStatus status;
        const char* updated;
    } rows[] = {
        {"pending", OutboxStatus::Pending, "09:00:00"},  {"sent-06", OutboxStatus::Synced, "10:00:06"},
        {"sent-05", OutboxStatus::Synced, "10:00:05"},   {"seen-05", OutboxStatus::Synced, "10:00:05"},
        {"sent-04", OutboxStatus::Synced, "10:00:04"},   {"failed", OutboxStatus::Failed, "09:00:00"},
        {"conflict", OutboxStatus::Conflict, "09:00:00"}};
    for (const auto& r : rows) {
        await(db.enqueue(OutboxOpChanges::insert(r.id, "b1", "u1", "create_sale", sale("p1", "1"),
                                                 stamp(r.updated), stamp(r.updated))));
        OutboxOpChanges changes;
        changes.status = r.status;
        await(db.updateOpsWhere(Col("id").eq(sqlText(r.id)), changes.withUpdatedAt(stamp(r.updated))));
    }
}

// What a refresh records as already in the server's answer: the sent operations of its start's second or
// later, whatever their business or user.
TEST_F(ProductMirrorTest, AnsweredSinceTakesTheSentOpsOfTheStartSecondOnward) {
    storeSentAndUnsentSales(db());
    OutboxOpChanges other = OutboxOpChanges::insert("other-user", "b2", "u2", "create_sale", "{}",
                                                    stamp("10:00:07"), stamp("10:00:07"));
    await(db().enqueue(other));
    OutboxOpChanges sent;
    sent.status = OutboxStatus::Synced;
    await(db().updateOpsWhere(Col("id").eq(sqlText("other-user")), sent.withUpdatedAt(stamp("10:00:07"))));

    QStringList ids = await(ProductMirror(db()).answeredSince(stamp("10:00:05.400")));
    ids.sort();
    EXPECT_EQ(ids, QStringList({"other-user", "seen-05", "sent-05", "sent-06"}));
    EXPECT_TRUE(await(ProductMirror(db()).answeredSince(stamp("10:00:08"))).isEmpty());
}

// A sent operation counts until a refresh that asked the server after its answer was stored: one stored in an
// earlier second than the refresh started is in its stock; one of the same second only when the refresh
// recorded it.
TEST_F(ProductMirrorTest, StockWatchCountsSentOpsTheLastRefreshDidNotSee) {
    storeSentAndUnsentSales(db());
    await(db().enqueue(OutboxOpChanges::insert("other-user", "b1", "u2", "create_sale", "{}", m_clock.now(),
                                               m_clock.now())));

    Recorder<QList<OutboxOp>> ops;
    ops.listen(ProductMirror(db()).watchStockOps("b1", "u1"));
    ASSERT_TRUE(ops.waitFor(1));
    auto idsOf = [](const QList<OutboxOp>& list) {
        QStringList out;
        for (const auto& o : list)
            out << o.id;
        out.sort();
        return out;
    };
    // The watch may fold writes that come close together into one emission: the last list is what counts.
    auto expectCounted = [&](const QStringList& expected) {
        runUntil([&] { return idsOf(ops.values.back()) == expected; });
        EXPECT_EQ(idsOf(ops.values.back()), expected);
    };
    // No refresh recorded: sent operations stop counting at once.
    EXPECT_EQ(idsOf(ops.values[0]), QStringList({"conflict", "failed", "pending"}));

    // A refresh that started at 10:00:05.400 and had seen "seen-05" (and an operation of someone else).
    await(db().setValue(kv::productsRefreshedOps.name(),
                        kv::productsRefreshedOps.encode({"seen-05", "elsewhere"})));
    await(db().setValue(kv::productsRefreshedAt.name(), QStringLiteral("2026-12-15T10:00:05.400")));
    expectCounted({"conflict", "failed", "pending", "sent-05", "sent-06"});

    // A refresh that recorded no readable list leaves every operation of its second counted.
    await(db().setValue(kv::productsRefreshedOps.name(), QStringLiteral("[roto")));
    expectCounted({"conflict", "failed", "pending", "seen-05", "sent-05", "sent-06"});

    // A marker that does not parse means no cut-off; any key-value write re-runs the watch.
    await(db().setValue(kv::productsRefreshedAt.name(), QStringLiteral("ayer")));
    expectCounted({"conflict", "failed", "pending"});

    const auto pending = ProductMirror::pendingQuantities(ops.values.back());
    EXPECT_EQ(pending.quantities, (std::map<QString, Decimal>{{"p1", Decimal(2)}}));
}

TEST_F(ProductMirrorTest, StockWatchCoalescesABurstOfKeyValueWrites) {
    Recorder<QList<OutboxOp>> ops;
    ops.listen(ProductMirror(db()).watchStockOps("b1", "u1"));
    ASSERT_TRUE(ops.waitFor(1));

    // Hold the worker so that the whole burst (a cart autosaving twenty times) is queued before any of it
    // runs.
    std::atomic<bool> release{false};
    std::vector<SharedFuture<void>> writes;
    writes.push_back(SharedFuture<void>::start(db().run<void>([&release](Executor&) {
        while (!release.load())
            std::this_thread::yield();
    })));
    for (int i = 0; i < 20; ++i)
        writes.push_back(
            SharedFuture<void>::start(db().setValue(QStringLiteral("draft"), QString::number(i))));
    auto last = SharedFuture<qint64>::start(db().enqueue(OutboxOpChanges::insert(
        "last", "b1", "u1", "create_sale", sale("p1", "1"), m_clock.now(), m_clock.now())));
    release = true;
    ASSERT_TRUE(runUntil([&] {
        return last.isReady() &&
               std::all_of(writes.begin(), writes.end(), [](const auto& w) { return w.isReady(); });
    }));
    ASSERT_TRUE(ops.waitFor(2));
    ops.settle(db());
    ops.settle(db());

    // One re-run for the burst, and at most one more for the writes that landed while it ran.
    EXPECT_LE(ops.values.size(), 3u);
    ASSERT_EQ(ops.values.back().size(), 1);
    EXPECT_EQ(ops.values.back().front().id, "last");
}

} // namespace
} // namespace verallo::test
