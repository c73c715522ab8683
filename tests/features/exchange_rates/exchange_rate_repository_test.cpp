/*
 * Checks how exchange rates travel between the server, the local database and the outbox. A server
 * rate arrives through refreshRate and is read back with current(), while setManual stores a rate
 * locally and queues an operation for a later sync pass. requestRefresh is separate: it asks the
 * rate service to update the server and leaves the local rate as it was until the next download.
 * Injected faults and a hand-driven clock produce the offline, refused, redirected and timed-out
 * cases.
 */
#include "../products/products_fixture.h"

#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/exchange_rates/data/exchange_rate_repository.h"
#include "features/exchange_rates/data/rate_refresh.h"
#include "support/backend/rate_service.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

const QString kRefreshPath = QStringLiteral("/v1/exchange-rate/refresh");

// The rates of the demo shop, with the test backend playing the maker's rate service too.
class ExchangeRateRepositoryTest : public ProductsTest {
protected:
    std::shared_ptr<ApiExchangeRateProvider> rates;

    void SetUp() override {
        // The base goes first because the provider is built from its db, client and backend.
        // TearDown runs the other way round and drops the provider before them.
        ProductsTest::SetUp();
        installRateService(backend);
        rates = std::make_shared<ApiExchangeRateProvider>(db, *client, backend.url());
    }
    void TearDown() override {
        rates.reset();
        ProductsTest::TearDown();
    }

    // Replaces the whole table with a single USD row. The value is passed as JSON so that a test
    // can give it as a string, "415.5", or as a number, 410.
    void serverDollar(Json value, const char* id, bool stale) {
        backend.table(QStringLiteral("exchange_rates")) =
            Json::array({Json{{"business_id", sstr(business())},
                              {"currency_code", "USD"},
                              {"cup_per_unit", std::move(value)},
                              {"id", id},
                              {"source", "eltoque"},
                              {"source_timestamp", "2026-12-15T09:30:00Z"},
                              {"fetched_at", "2026-12-15T11:00:00Z"},
                              {"stale", stale}}});
    }
    int refreshes() const { return backend.count(QStringLiteral("POST"), kRefreshPath); }
    // Null when the server has no USD row; with several, the last one wins.
    Json dollarOnServer() {
        Json current = nullptr;
        for (const Json& rate : backend.table(QStringLiteral("exchange_rates")))
            if (rate["currency_code"] == "USD")
                current = rate;
        return current;
    }
};

TEST_F(ExchangeRateRepositoryTest, TheCurrentRateIsTheDownloadedOneWithItsStaleMark) {
    EXPECT_FALSE(await(rates->current()).has_value());
    serverDollar("415.5", "u-1", true);
    await(refreshRate(*db, *client, business()));
    const std::optional<ExchangeRate> current = await(rates->current());
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->id(), QStringLiteral("u-1"));
    EXPECT_EQ(current->cupPerUsd(), Decimal::parse("415.5"));
    EXPECT_EQ(current->source(), QStringLiteral("eltoque"));
    // The two times differ on purpose, 11:00 for the fetch and 9:30 at the source, so swapping the
    // fields would show up.
    EXPECT_EQ(current->fetchedAt(), QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC));
    EXPECT_EQ(current->sourceTimestamp(), QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC));
    EXPECT_TRUE(current->stale());
    // The provider publishes the same value.
    EXPECT_EQ(await(container->readFuture(currentRateProvider).task()), current);
}

TEST_F(ExchangeRateRepositoryTest, AManualRateHoldsOfflineAndGoesWithTheNextRun) {
    serverDollar(410, "u-1", false);
    await(refreshRate(*db, *client, business()));
    goOffline();
    backend.addFault("POST", rpcPath(QStringLiteral("set_manual_rate")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));

    await(rates->setManual(business(), Decimal::parse("420.50")));
    const std::optional<ExchangeRate> manual = await(rates->current());
    ASSERT_TRUE(manual.has_value());
    EXPECT_TRUE(manual->isManual());
    // Entered as 420.50 and held as 420.5, and the payload below carries the same short form.
    EXPECT_EQ(manual->cupPerUsd(), Decimal::parse("420.5"));
    EXPECT_EQ(manual->fetchedAt(), clock.now());
    EXPECT_FALSE(manual->sourceTimestamp().has_value());
    // Still one cached row: the manual rate took the place of the downloaded one instead of being
    // added beside it.
    EXPECT_EQ(await(db->select(db->cachedRates)).size(), 1);

    const QList<OutboxOp> ops = outbox();
    ASSERT_EQ(ops.size(), 1);
    EXPECT_EQ(ops[0].kind, QStringLiteral("set_manual_rate"));
    EXPECT_EQ(ops[0].status, OutboxStatus::Pending);
    EXPECT_EQ(ops[0].userId, shop.userId);
    // The operation and the rate have separate ids. The rate's own id travels in the payload as
    // p_id, which is how the server ends up storing the rate under the id the device already uses.
    EXPECT_NE(ops[0].id, manual->id());
    // Compared as exact text, which fixes the key order, the rate as a string rather than a
    // number, and the time in UTC with milliseconds.
    EXPECT_EQ(sstr(ops[0].payload), R"({"p_business":")" + sstr(business()) +
                                        R"(","p_cup_per_usd":"420.5","p_id":")" + sstr(manual->id()) +
                                        R"(","p_effective_at":"2026-12-15T12:00:00.000Z"})");

    // While it is unsent, no download of the business's rates replaces it.
    EXPECT_TRUE(await(sync->run(business(), true).task()).offline);
    backend.clearFaults();
    // Clearing the faults ended the offline state as well, so the fault for this one call is put
    // back: the rest of the server answers while the manual rate still cannot be sent.
    backend.addFault("POST", rpcPath(QStringLiteral("set_manual_rate")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));
    clock.advance(1s);
    EXPECT_FALSE(await(sync->run(business()).task()).offline); // the row is not due yet
    EXPECT_EQ(backend.count(QStringLiteral("POST"), rpcPath(QStringLiteral("business_rates"))), 1);
    EXPECT_EQ(await(rates->current())->id(), manual->id());

    backend.clearFaults();
    // The forced run takes the row although its next attempt is not due yet. Server and device
    // then agree on the id, so the current rate keeps its identity.
    EXPECT_FALSE(await(sync->run(business(), true).task()).offline);
    EXPECT_EQ(dollarOnServer()["id"], sstr(manual->id()));
    EXPECT_EQ(dollarOnServer()["cup_per_unit"], 420.5);
    EXPECT_EQ(await(rates->current())->id(), manual->id());
}

TEST_F(ExchangeRateRepositoryTest, ARefreshAsksTheRateServiceWithTheUsersToken) {
    serverDollar(410, "u-1", false);
    // The market value, 415, differs from the shop's 410, so the number on the server shows
    // whether the refresh took effect.
    backend.table(QStringLiteral("market_rates")) = Json::array({Json{{"currency", "USD"}, {"value", 415}}});
    EXPECT_TRUE(await(rates->requestRefresh()));
    ASSERT_EQ(refreshes(), 1);
    // A reference into the backend's log, read before the test makes its next request.
    const LoggedRequest& request = backend.requests().back();
    EXPECT_EQ(request.header("authorization"),
              "Bearer " + client->auth().currentSession()->accessToken.toUtf8());
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(dollarOnServer()["cup_per_unit"], 415);
    // The local rate moves only with the next download.
    await(refreshRate(*db, *client, business()));
    EXPECT_EQ(await(rates->current())->cupPerUsd(), Decimal(415));
}

TEST_F(ExchangeRateRepositoryTest, ARefreshThatIsNotAcceptedIsFalseAndNeverRaises) {
    // One way for a refresh to fall short: prepare sets it up, and requests is the number of calls
    // expected to reach the backend.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int requests;
    };
    const Case cases[] = {
        {"refused",
         [this] {
             backend.addFault("POST", kRefreshPath, Fault::answer(500, Json{{"message", "boom"}}));
         },
         1},
        {"accepted later", [this] { backend.addFault("POST", kRefreshPath, Fault::answer(202)); }, 1},
        {"unreachable", [this] { backend.addFault("POST", kRefreshPath, Fault::dropped()); }, 1},
        {"signed out", [this] { await(client->auth().signOut()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and log carry over between cases otherwise, and the request counts below would
        // include earlier calls.
        backend.clearFaults();
        backend.clearLog();
        c.prepare();
        EXPECT_FALSE(await(rates->requestRefresh()));
        // A case with 1 passes with one or two requests. For the signed-out case both bounds are
        // 0, so not a single request may go out.
        EXPECT_GE(refreshes(), c.requests);
        EXPECT_LE(refreshes(), c.requests * 2); // Qt resends once on a dropped connection
    }
}

TEST_F(ExchangeRateRepositoryTest, ARefreshWithoutAnAnswerGivesUpAfterTwentySeconds) {
    backend.addFault("POST", kRefreshPath, Fault::hanging());
    const auto refresh = SharedFuture<bool>::start(rates->requestRefresh());
    // The clock is moved only once the request is under way. The steps then add up to the limit:
    // at 19 seconds the call is still open, and one more second ends it with false.
    ASSERT_TRUE(runUntil([&] { return refreshes() == 1; }));
    clock.advance(19s);
    EXPECT_FALSE(refresh.isReady());
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] { return refresh.isReady(); }));
    EXPECT_FALSE(refresh.result());
}

TEST_F(ExchangeRateRepositoryTest, TheTokenNeverReachesAnotherHost) {
    // The rate service answers with a redirect to a second server, which records whatever reaches it.
    TestBackend elsewhere;
    ASSERT_NE(elsewhere.listen(), 0);
    backend.addFault("POST", kRefreshPath, Fault::redirected((elsewhere.url() + kRefreshPath).toUtf8()));
    EXPECT_FALSE(await(rates->requestRefresh()));
    // One request at the first server and none at the second: the redirect is not followed.
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(elsewhere.requests().empty());

    // An address that is not https (nor this computer) is never sent the token at all.
    backend.clearLog();
    // Being https is not enough, since an address with a user and password in it is turned down
    // too, and ftp is refused even to this computer.
    for (const char* address :
         {"http://rates.example.com", "ftp://127.0.0.1", "https://user:pw@rates.example.com", ""}) {
        SCOPED_TRACE(address);
        ApiExchangeRateProvider insecure(db, *client, QLatin1String(address));
        EXPECT_FALSE(await(insecure.requestRefresh()));
    }
    // The log was cleared just before the loop, so this also shows that a refused address does not
    // fall back to the fixture's backend.
    EXPECT_TRUE(backend.requests().empty());
}

} // namespace
