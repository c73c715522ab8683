/*
 * Runs the advice providers and the price protection flow against the test backend, whose shop
 * tables supply the figures. A test prepares stock, sales or price watches, or replaces a
 * procedure's answer with a fault, then lets the provider settle and compares its value with the
 * tables and the recorded calls. Providers keep a settled result, so a new answer needs an
 * invalidation before it is read. The flow tests start with two products at risk already listed
 * and follow an apply from ticks and edits to the server's prices and the device's copy.
 */
#include "advice_fixture.h"

#include "core/database/app_database.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class AdviceDataTest : public AdviceTest {
protected:
    // The star applies to the whole expression, so it takes the value out of valueOrNull's result.
    // The provider must have settled with a value; where a failure is expected, settled() is asked
    // for hasError() instead.
    template <typename P> auto valueOf(const P& provider) { return *this->settled(provider).valueOrNull(); }

    // The price in the backend's table, as against localPrice, which reads the device's database
    // and gives nothing when the product is not there.
    Decimal serverPrice(int index) { return Money::parse(serverProduct(index)["price_cup"]); }
    std::optional<Decimal> localPrice(const QString& id) {
        for (const LocalProduct& product : await(db->select(db->localProducts)))
            if (product.id == id)
                return product.priceCup;
        return std::nullopt;
    }
};

TEST_F(AdviceDataTest, TheAdministratorReadsEachAdviceWithTheBusinessAlone) {
    membership();
    // Two left of a minimum of five puts product 0 on the restock list; the three sold below give
    // it a rate to count days with.
    runLow(0, 2, 5);
    recordSale(0, "3", utc(2026, 12, 10));
    recordSale(1, "1", utc(2026, 12, 14, 18));
    riskOn(2, "230");
    // The demo shop's detergent runs low too, and did not sell: no figure of days for it.
    const QList<RestockSuggestion> restock = valueOf(restockProvider);
    ASSERT_EQ(restock.size(), 2);
    EXPECT_EQ(restock[0].name, qstr(serverProduct(6)["name"].get<std::string>()));
    EXPECT_EQ(restock[0].daysLeft, std::nullopt);
    EXPECT_EQ(restock[1].stock, Decimal(2));
    // Three sold in thirty days: two left last twenty days.
    EXPECT_EQ(restock[1].daysLeft, Decimal(20));
    const QList<SlowMover> slow = valueOf(slowProvider);
    for (const SlowMover& row : slow) {
        EXPECT_NE(row.name, qstr(serverProduct(0)["name"].get<std::string>()));
        EXPECT_NE(row.name, qstr(serverProduct(1)["name"].get<std::string>()));
    }
    const QList<SalesPattern> patterns = valueOf(patternsProvider);
    EXPECT_EQ(SalesPatternView::of(patterns).strongHours.size(), 2);
    const QList<PriceRiskRow> risk = valueOf(priceRiskProvider);
    ASSERT_EQ(risk.size(), 1);
    EXPECT_EQ(risk[0].productId, productId(2));
    EXPECT_EQ(risk[0].marginBefore, Decimal::parse("0.285"));
    ASSERT_TRUE(valueOf(briefProvider).has_value());
    EXPECT_EQ(valueOf(briefProvider)->risk, 1);
    // The brief was read twice above, yet one call is recorded for it: the second read takes the
    // settled value.
    for (const char* procedure :
         {"restock_suggestions", "slow_movers", "sales_patterns", "price_risk", "daily_brief"}) {
        ASSERT_EQ(calls(procedure), 1) << procedure;
        EXPECT_EQ(callsOf(procedure).front(), (Json{{"p_business", sstr(business())}})) << procedure;
    }
}

TEST_F(AdviceDataTest, AnyoneElseGetsNothingAndNothingIsAsked) {
    becomeSeller();
    // An empty list here is a settled value, not an error. The zero calls at the end show that the
    // role is checked before anything is requested.
    EXPECT_TRUE(valueOf(restockProvider).isEmpty());
    EXPECT_TRUE(valueOf(slowProvider).isEmpty());
    EXPECT_TRUE(valueOf(patternsProvider).isEmpty());
    EXPECT_TRUE(valueOf(priceRiskProvider).isEmpty());
    EXPECT_FALSE(valueOf(briefProvider).has_value());
    EXPECT_FALSE(settled(briefProvider).hasError());
    for (const char* procedure :
         {"restock_suggestions", "slow_movers", "sales_patterns", "price_risk", "daily_brief"})
        EXPECT_EQ(calls(procedure), 0) << procedure;
}

TEST_F(AdviceDataTest, AListThatIsNotAListOrDoesNotComeFailsItsProvider) {
    // An object around the rows is refused even though it holds a list, and a single row without a
    // product id fails the whole price list below.
    answerWith("slow_movers", Json{{"rows", Json::array()}});
    EXPECT_TRUE(settled(slowProvider).hasError());
    answerWith("price_risk", Json::array({Json{{"name", "sin id"}}}));
    EXPECT_TRUE(settled(priceRiskProvider).hasError());
    hang("sales_patterns");
    // The subscription starts the read and keeps it watched while the clock moves. After 19 s it
    // is still loading; the twentieth second ends it with an error.
    const ProviderSubscription watching = container->listen(patternsProvider, [](const auto&) {});
    ASSERT_TRUE(runUntil([&] { return calls("sales_patterns") == 1; }));
    clock.advance(19s);
    container->flush();
    EXPECT_TRUE(container->read(patternsProvider).isLoading());
    clock.advance(1s);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(patternsProvider).hasError();
    }));
}

TEST_F(AdviceDataTest, PatternRowsWithoutAWholeNumberAreSkippedNotFatal) {
    // The first three rows drop out for a null bucket, a count sent as text and weekday 9, outside
    // 1 to 7. The fourth is still read, so one bad row does not cost the list.
    answerWith("sales_patterns", Json::array({Json{{"kind", "hour"}, {"bucket", nullptr}, {"sales_count", 3}},
                                              Json{{"kind", "hour"}, {"bucket", 10}, {"sales_count", "7"}},
                                              Json{{"kind", "dow"}, {"bucket", 9}, {"sales_count", 7}},
                                              Json{{"kind", "hour"}, {"bucket", 11}, {"sales_count", 2}}}));
    EXPECT_EQ(valueOf(patternsProvider), (QList<SalesPattern>{{PatternKind::Hour, 11, 2}}));
}

TEST_F(AdviceDataTest, ABriefThatCannotBeReadIsNoBrief) {
    // A count sent as text, a failing server and a silent one: no brief, never an error or a wrong figure.
    answerWith("daily_brief", Json{{"today", {{"sales", "4"}, {"revenue", 100}}}});
    EXPECT_FALSE(valueOf(briefProvider).has_value());
    backend.clearFaults();
    refuse("daily_brief");
    container->invalidate(briefProvider);
    EXPECT_FALSE(valueOf(briefProvider).has_value());
    backend.clearFaults();
    hang("daily_brief");
    container->invalidate(briefProvider);
    const ProviderSubscription watching = container->listen(briefProvider, [](const auto&) {});
    // The third request: one for the odd answer, one for the refusal and this one. Its limit is 12
    // s, shorter than the 20 s of the sales patterns.
    ASSERT_TRUE(runUntil([&] { return calls("daily_brief") == 3; }));
    clock.advance(12s);
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return !container->read(briefProvider).isLoading();
    }));
    EXPECT_FALSE(container->read(briefProvider).hasError());
    EXPECT_FALSE(container->read(briefProvider).valueOrNull()->has_value());
}

TEST_F(AdviceDataTest, TheBriefCountsTheDayFromTheShopsTables) {
    // The shop's day began at 05:00 UTC; the clock stands at noon.
    recordSale(0, "2", utc(2026, 12, 15, 6));
    // The last argument makes it a sale on credit: it counts in the day's revenue and also as the
    // one owed amount.
    recordSale(1, "1", utc(2026, 12, 15, 11), true);
    // 23:00 of yesterday in the shop: not today's.
    recordSale(0, "1", utc(2026, 12, 15, 4));
    recordSale(0, "1", utc(2026, 12, 8, 8));
    // Nothing left counts as out of stock and not as low too; one left of a minimum of four counts
    // as low.
    runLow(2, 0, 1);
    runLow(3, 1, 4);
    const std::optional<Brief> brief = valueOf(briefProvider);
    ASSERT_TRUE(brief);
    EXPECT_EQ(brief->sales, 2);
    EXPECT_EQ(brief->revenue, serverPrice(0) * Decimal(2) + serverPrice(1));
    EXPECT_EQ(brief->lastWeek, serverPrice(0));
    EXPECT_EQ(brief->out, 1);
    // With the demo shop's detergent.
    EXPECT_EQ(brief->low, 2);
    EXPECT_EQ(brief->owedCount, 1);
    EXPECT_EQ(brief->owed, serverPrice(1));
    EXPECT_GT(brief->profit().sign(), 0);
}

// The flow over the real backend: what it sends, and what comes of a lost answer.
class PriceFlowTest : public AdviceDataTest {
protected:
    std::unique_ptr<PriceProtectionFlow> flow;
    QList<PriceRiskRow> rows;

    // The order matters: the price watches must exist before the provider reads them, and the sync
    // puts the products on the device so that later prices can be compared there. show() hands the
    // list to the flow before a test ticks or edits.
    void SetUp() override {
        AdviceDataTest::SetUp();
        riskOn(0, "1000");
        riskOn(1, "500");
        membership();
        await(sync->run(business(), true).task());
        flow = std::make_unique<PriceProtectionFlow>(*container);
        rows = valueOf(priceRiskProvider);
        ASSERT_EQ(rows.size(), 2);
        flow->show(rows);
    }
    void TearDown() override {
        // The flow was built on the fixture's container, so it goes before the base class cleans
        // up.
        flow.reset();
        AdviceDataTest::TearDown();
    }

    PriceApplyOutcome apply() { return await(flow->apply(rows)); }
};

TEST_F(PriceFlowTest, AnEditedPriceKeepsItsDecimalsWhateverTheSeparator) {
    PriceRiskRow row = rows[0];
    // An empty prefill means the text counts as typed; the comma is then the decimal separator,
    // giving 12.345.
    flow->acceptEdit(row, QStringLiteral("12,345"), QString());
    EXPECT_EQ(flow->price(row), Decimal::parse("12.345"));
    // The prefill of that price reads back as itself, untouched, in either form.
    const QString prefill = flow->editText(row);
    EXPECT_EQ(prefill, QStringLiteral("12,345"));
    for (const char* untouched : {"12,345", " 12,345 "}) {
        ASSERT_TRUE(flow->acceptEdit(row, QString::fromUtf8(untouched), prefill));
        EXPECT_EQ(flow->price(row), Decimal::parse("12.345"));
    }
    // Equal to its prefill, the text changes nothing. Read as typed it would be 12345, because the
    // point would group thousands.
    ASSERT_TRUE(flow->acceptEdit(row, QStringLiteral("12.345"), QStringLiteral("12.345")));
    EXPECT_EQ(flow->price(row), Decimal::parse("12.345"));
    // Typed by the user, a point before three digits groups thousands, as everywhere else.
    ASSERT_TRUE(flow->acceptEdit(row, QStringLiteral("1.500"), prefill));
    EXPECT_EQ(flow->price(row), Decimal(1500));
    ASSERT_TRUE(flow->acceptEdit(row, QStringLiteral("1.234,5"), prefill));
    EXPECT_EQ(flow->price(row), Decimal::parse("1234.5"));
    for (const char* refused : {"0", "-5", "", "abc", "0,00"})
        EXPECT_FALSE(flow->acceptEdit(row, QString::fromUtf8(refused), prefill)) << refused;
    EXPECT_EQ(flow->price(row), Decimal::parse("1234.5"));
    EXPECT_FALSE(flow->isEdited(rows[1].productId));
}

TEST_F(PriceFlowTest, TheTickedRowsGoWithTheirPricesInTheListsOrder) {
    EXPECT_EQ(flow->applyLabel(rows), QStringLiteral("Subir 2 precios"));
    flow->toggle(rows[0].productId);
    EXPECT_EQ(flow->applyLabel(rows), QStringLiteral("Subir 1 precio"));
    flow->toggle(rows[1].productId);
    EXPECT_EQ(flow->tickedCount(rows), 0);
    EXPECT_EQ(apply().kind, PriceApplyOutcome::Kind::Nothing);
    EXPECT_EQ(calls("apply_price_updates"), 0);

    // Ticked again, with an edited price: sent once, edited.
    flow->toggle(rows[1].productId);
    // Still short of the former margin: the product stays in the list.
    flow->acceptEdit(rows[1], QStringLiteral("600,5"), QString());
    // The second row was ticked first, yet the items below go out in the order of the list.
    flow->toggle(rows[0].productId);
    const PriceApplyOutcome outcome = apply();
    EXPECT_EQ(outcome.kind, PriceApplyOutcome::Kind::Applied);
    EXPECT_EQ(outcome.message, QStringLiteral("2 precios actualizados"));
    ASSERT_EQ(calls("apply_price_updates"), 1);
    // Prices travel as text, which keeps their decimals exact.
    EXPECT_EQ(callsOf("apply_price_updates").front(),
              (Json{{"p_business", sstr(business())},
                    {"p_items",
                     Json::array({Json{{"product_id", sstr(rows[0].productId)},
                                       {"price_cup", rows[0].suggestedPriceCup.toStdString()}},
                                  Json{{"product_id", sstr(rows[1].productId)}, {"price_cup", "600.5"}}})}}));
    // The edits and ticks start again; the list and the brief are read anew.
    EXPECT_FALSE(flow->isEdited(rows[1].productId));
    EXPECT_FALSE(flow->isApplying());
    EXPECT_EQ(serverPrice(1), Decimal::parse("600.5"));
    // 600.5 against a cost of 500 leaves 100.5, about 16.7 % of the price and below the former
    // 28.5 %. The other row took its suggested price and is gone.
    EXPECT_EQ(valueOf(priceRiskProvider).size(), 1);
    EXPECT_EQ(calls("price_risk"), 2);
}

TEST_F(PriceFlowTest, ApplyingAgainAfterALostAnswerSetsEachPriceOnce) {
    const Decimal first = rows[0].suggestedPriceCup, second = rows[1].suggestedPriceCup;
    // The server stores the prices and then drops the connection, once, so the flow sees a failure
    // although the change was made.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("apply_price_updates")),
                     Fault::committedThenDropped(1));
    const PriceApplyOutcome lost = apply();
    ASSERT_EQ(lost.kind, PriceApplyOutcome::Kind::Failed);
    EXPECT_FALSE(lost.message.isEmpty());
    // Nothing cleared: the owner sends the same list again.
    EXPECT_EQ(flow->tickedCount(rows), 2);
    EXPECT_FALSE(flow->isApplying());
    // Taken after the lost call. The clock then moves 5 s, so a second write of the same price
    // would leave a different time.
    const std::string changedAt = serverProduct(0)["updated_at"].get<std::string>();
    clock.advance(5s);
    EXPECT_EQ(apply().kind, PriceApplyOutcome::Kind::Applied);
    EXPECT_EQ(serverPrice(0), first);
    EXPECT_EQ(serverPrice(1), second);
    // The second call found the prices in place and changed nothing more.
    EXPECT_EQ(serverProduct(0)["updated_at"].get<std::string>(), changedAt);
    // The forced sync brought them to the device's products.
    EXPECT_EQ(localPrice(productId(0)), first);
    EXPECT_EQ(localPrice(productId(1)), second);
    EXPECT_TRUE(valueOf(priceRiskProvider).isEmpty());
}

TEST_F(PriceFlowTest, ARefusalKeepsTheTicksAndEditsAndASlowSyncDoesNotUndoTheChange) {
    flow->toggle(rows[0].productId);
    flow->acceptEdit(rows[1], QStringLiteral("900"), QString());
    // The final 1 limits the fault to one request; the next apply reaches the real procedure.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("apply_price_updates")),
                     Fault::answer(400, Json{{"message", "INVALID_PRICE"}}, 1));
    EXPECT_EQ(apply().kind, PriceApplyOutcome::Kind::Failed);
    EXPECT_FALSE(flow->isTicked(rows[0].productId));
    EXPECT_EQ(flow->price(rows[1]), Decimal(900));

    // The products read of the sync hangs: the success is reported after 8 s all the same.
    const int productReads = backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products"));
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/products"), Fault::hanging());
    auto applying = SharedFuture<PriceApplyOutcome>::start(flow->apply(rows));
    ASSERT_TRUE(runUntil([&] { return calls("apply_price_updates") == 2; }));
    EXPECT_TRUE(flow->isApplying());
    EXPECT_EQ(flow->applyLabel(rows), QString::fromUtf8("Aplicando…"));
    // A second press while it runs sends nothing.
    EXPECT_EQ(apply().kind, PriceApplyOutcome::Kind::Nothing);
    ASSERT_TRUE(runUntil([&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/products")) > productReads;
    }));
    clock.advance(8s);
    const PriceApplyOutcome outcome = await(applying.task());
    EXPECT_EQ(outcome.kind, PriceApplyOutcome::Kind::Applied);
    // The first row was unticked before the refusal and stayed so, hence one price and the
    // singular.
    EXPECT_EQ(outcome.message, QStringLiteral("1 precio actualizado"));
    EXPECT_EQ(serverPrice(1), Decimal(900));
    backend.clearFaults();
    backend.releaseHangingConnections();
}

} // namespace
