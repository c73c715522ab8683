#include "products_fixture.h"

#include "core/json/json_decimal.h"
#include "features/products/data/product_outbox_kinds.h"

#include <functional>

using namespace std::chrono_literals;

namespace verallo::test {
namespace {

// The stock a sale leaves on the tile ("Quedan"), whatever the order of its answer and the product refreshes
// around it: every sale is taken once, by the server's stock in the mirror or as pending, never by both and
// never by neither. The demo rice starts at 25 and each case sells one.
class RemainingStockTest : public ProductsTest {
public:
    static inline const QString kProductsPath = QStringLiteral("/rest/v1/products");

    // What the cases' scripts drive.
    using ProductsTest::backend;
    using ProductsTest::business;
    using ProductsTest::clock;
    using ProductsTest::rpcPath;
    using ProductsTest::sync;

    void SetUp() override {
        ProductsTest::SetUp();
        if (HasFatalFailure())
            return;
        membership();
        rice = productId(3);
        // Whole seconds from here, so that a case's offsets say which second an answer falls in.
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 10), Qt::UTC));
        pass();
        expectStock(25, 25, 25);
    }

    QString sellOne() { return queueSale(QStringLiteral("sale-%1").arg(++m_sales), rice, "1"); }
    // Sells one and sends it in a pass whose product read fails: the answer is stored, the mirror stays.
    QString sellOneWithoutRefresh() {
        const QString sale = sellOne();
        failNextProductRead();
        EXPECT_TRUE(pass().offline);
        EXPECT_EQ(status(sale), OutboxStatus::Synced);
        return sale;
    }

    SyncReport pass() { return await(sync->run(business(), true).task()); }
    void refresh() { await(sync->refresh(kProductsRefresh, business())); }
    // The next product read fails: a pass then sends its rows and refreshes nothing.
    void failNextProductRead() {
        backend.addFault(QStringLiteral("GET"), kProductsPath,
                         Fault::answer(503, Json{{"message", "down"}}, 1));
    }
    int productReads() { return backend.count(QStringLiteral("GET"), kProductsPath); }
    OutboxStatus status(const QString& opId) { return await(db->findOp(opId))->status; }

    // The server's stock, the mirror's and what the tile shows, once the product list has caught up with the
    // database.
    void expectStock(int server, int mirrored, int remaining) {
        EXPECT_EQ(decimalFromJson(serverProduct(3)["stock_quantity"]).toStdString(), std::to_string(server))
            << "server";
        Decimal mirror;
        for (const LocalProduct& row : await(db->select(db->localProducts)))
            if (row.id == rice)
                mirror = row.stockQuantity;
        EXPECT_EQ(mirror.toStdString(), std::to_string(mirrored)) << "mirror";
        const QList<Product> shown = productsWhen([&](const QList<Product>& list) {
            const auto product = find(list, rice);
            return product && product->serverStock() == mirror &&
                   product->availableStock() == Decimal(remaining);
        });
        const auto product = find(shown, rice);
        ASSERT_TRUE(product.has_value());
        EXPECT_EQ(product->availableStock().toStdString(), std::to_string(remaining)) << "remaining";
    }

    QString rice;

private:
    int m_sales = 0;
};

struct Timing {
    const char* id;
    const char* name;
    std::function<void(RemainingStockTest&)> script;
};

void PrintTo(const Timing& timing, std::ostream* out) {
    *out << timing.name;
}

const Timing kTimings[] = {
    {"AnswerThenPassRefresh", "answer stored, then the pass's own refresh asks at the same instant",
     [](RemainingStockTest& t) {
         t.sellOne();
         EXPECT_EQ(t.pass().synced, 1);
         t.expectStock(24, 24, 24);
     }},
    {"AnswerInTheSecondBeforeARefresh",
     "answer stored in the second before a refresh asks, under two seconds earlier",
     [](RemainingStockTest& t) {
         t.clock.advance(900ms);
         t.sellOneWithoutRefresh();
         t.expectStock(24, 25, 24);
         t.clock.advance(300ms);
         t.refresh();
         t.expectStock(24, 24, 24);
     }},
    {"AnswerDuringARefreshInFlight", "answer stored while a refresh is in flight, in the second it started",
     [](RemainingStockTest& t) {
         t.backend.addFault(QStringLiteral("GET"), RemainingStockTest::kProductsPath, Fault::delayed(1000));
         auto inFlight = SharedFuture<void>::start(t.sync->refresh(kProductsRefresh, t.business()));
         ASSERT_TRUE(runUntil([&] { return t.productReads() == 2; }));
         t.clock.advance(200ms);
         const QString sale = t.sellOne();
         // The pass sends the sale, then waits for the refresh in flight and asks again after it.
         SharedFuture<SyncReport> passed = t.sync->run(t.business(), true);
         ASSERT_TRUE(runUntil([&] { return t.status(sale) == OutboxStatus::Synced; }));
         t.expectStock(24, 25, 24);
         // The refresh that asked before the answer lands without the sale: it still counts.
         t.clock.advance(800ms);
         ASSERT_TRUE(runUntil([&] { return inFlight.isReady() && t.productReads() == 3; }));
         t.expectStock(24, 25, 24);
         // The one that asked after it brings the sale in, and it stops counting.
         t.clock.advance(1000ms);
         ASSERT_TRUE(runUntil([&] { return passed.isReady(); }));
         t.expectStock(24, 24, 24);
     }},
    {"AnswerAfterARefreshLanded", "answer stored after a refresh landed, in the second it started",
     [](RemainingStockTest& t) {
         t.refresh();
         t.clock.advance(300ms);
         t.sellOneWithoutRefresh();
         t.expectStock(24, 25, 24);
         t.clock.advance(5s);
         t.refresh();
         t.expectStock(24, 24, 24);
     }},
    {"Unsent", "a sale not sent yet",
     [](RemainingStockTest& t) {
         t.backend.addFault(QStringLiteral("POST"), t.rpcPath(QStringLiteral("create_sale")),
                            Fault::answer(502, Json{{"message", "bad gateway"}}));
         const QString sale = t.sellOne();
         EXPECT_TRUE(t.pass().offline);
         EXPECT_EQ(t.status(sale), OutboxStatus::Pending);
         t.clock.advance(5s);
         t.refresh();
         t.expectStock(25, 25, 24);
     }},
    {"RefusedForTheUser", "a sale refused for the user to resolve still holds its stock",
     [](RemainingStockTest& t) {
         t.backend.addFault(QStringLiteral("POST"), t.rpcPath(QStringLiteral("create_sale")),
                            Fault::answer(400, Json{{"message", "PRICE_CHANGED"}}));
         const QString sale = t.sellOne();
         EXPECT_EQ(t.pass().conflicts, 1);
         EXPECT_EQ(t.status(sale), OutboxStatus::Conflict);
         t.expectStock(25, 25, 24);
     }},
    {"FailedForGood", "a sale that failed for good takes nothing",
     [](RemainingStockTest& t) {
         t.backend.addFault(QStringLiteral("POST"), t.rpcPath(QStringLiteral("create_sale")),
                            Fault::answer(400, Json{{"message", "INVALID_QUANTITY"}}));
         const QString sale = t.sellOne();
         t.pass();
         EXPECT_EQ(t.status(sale), OutboxStatus::Failed);
         t.expectStock(25, 25, 25);
     }},
};

class RemainingStockTimings : public RemainingStockTest, public ::testing::WithParamInterface<Timing> {};

TEST_P(RemainingStockTimings, EverySaleIsTakenOnce) {
    GetParam().script(*this);
}

INSTANTIATE_TEST_SUITE_P(Timings, RemainingStockTimings, ::testing::ValuesIn(kTimings),
                         [](const ::testing::TestParamInfo<Timing>& info) {
                             return std::string(info.param.id);
                         });

} // namespace
} // namespace verallo::test
