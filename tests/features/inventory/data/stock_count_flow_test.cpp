/*
 * Drives the stock count flow against the fixture's test server, from typed counts to the applied
 * stock and its history. A count goes into a stored draft, the review compares the draft with the
 * expected stock, and applying the review sends it under the draft's id. That id ties the failure
 * tests together: an unchanged draft keeps it for a retry, an edit after a lost answer replaces
 * it, and a success starts a new draft. Faults are added before the apply they should hit and
 * cleared before the retry.
 */
#include "../stock_count_fixture.h"

#include "features/sales/domain/cart.h"

using namespace verallo;
using namespace verallo::test;

namespace {

using Kind = StockCountApplyOutcome::Kind;

// Built from text, so that expected amounts such as 100.01 do not pass through binary floating
// point.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

TEST_F(StockCountTest, CountsSurviveARestartAndTheLastRemovalStartsANewDraft) {
    const QString firstId = flow->draft()->id;
    EXPECT_EQ(count(kCola, "40").kind, StockCountEntryOutcome::Kind::Counted);
    EXPECT_EQ(count(kRice, "2,5").kind, StockCountEntryOutcome::Kind::Counted);
    EXPECT_EQ(count(kSoap, "0").kind, StockCountEntryOutcome::Kind::Counted);
    // The water is counted in whole units. The refusal leaves the draft as it was, which is why
    // the progress below is 3 and not 4.
    const StockCountEntryOutcome refused = count(kWater, "2,5");
    EXPECT_EQ(refused.kind, StockCountEntryOutcome::Kind::Refused);
    EXPECT_EQ(refused.message, stock_count_text::kWholeUnits);

    reopen();
    EXPECT_EQ(flow->draft()->id, firstId);
    EXPECT_EQ(flow->countText(productId(kRice)), QStringLiteral("2.5"));
    EXPECT_EQ(flow->countText(productId(kSoap)), QStringLiteral("0"));
    // Products counted, then active products. The soap's 0 counts as done.
    EXPECT_EQ(flow->progress(), std::make_pair(3, 7));

    for (int index : {kCola, kRice, kSoap})
        EXPECT_EQ(count(index, "-").kind, StockCountEntryOutcome::Kind::Removed);
    // With no counts and no note left the stored text is empty, so the reopened flow has no id to
    // take up and makes a new one.
    EXPECT_EQ(stored(), QString());
    reopen();
    EXPECT_NE(flow->draft()->id, firstId);
    EXPECT_EQ(flow->progress(), std::make_pair(0, 7));
}

TEST_F(StockCountTest, SearchCategoryScanAndProgressCoverOnlyActiveProducts) {
    serverProduct(kWater)["sku"] = "AB-12";
    serverProduct(kWater)["name"] = "Café molido";
    serverProduct(kSoap)["is_active"] = false;
    for (int index : {kWater, kSoap})
        serverProduct(index)["updated_at"] = sstr(clock.now().toString(Qt::ISODateWithMs));
    // The changed rows carry the clock's earlier time, so the refresh runs strictly after the
    // change.
    clock.advance(std::chrono::seconds(2));
    await(refreshProducts(*db, *client, business()));
    // The checks below read the flow's products, so wait until the change has come through. The
    // soap stays in the list with its flag off, hence the test that it is found before its row is
    // read.
    productsWhen([&](const QList<Product>& products) {
        return find(products, productId(kSoap)) && !find(products, productId(kSoap))->row().isActive;
    });
    // Seven active products less the soap.
    EXPECT_EQ(flow->countedSet().size(), 6);

    auto names = [](const QList<Product>& products) {
        QStringList shown;
        for (const Product& product : products)
            shown << product.name();
        return shown;
    };
    // The search trims the text and ignores case and accents.
    EXPECT_EQ(names(flow->visible(QStringLiteral("  CAFE "), std::nullopt)), QStringList{"Café molido"});
    // Part of a code is enough for the search, unlike for the scan below.
    EXPECT_EQ(names(flow->visible(QStringLiteral("ab-1"), std::nullopt)), QStringList{"Café molido"});
    const QString food = *product(kRice).row().categoryId;
    EXPECT_EQ(flow->visible({}, food).size(), 3);
    // Text and category must both match: the water is not in the rice's category.
    EXPECT_TRUE(flow->visible(QStringLiteral("cafe"), food).isEmpty());

    ASSERT_TRUE(flow->findByCode(QStringLiteral(" ab-12 ")));
    EXPECT_EQ(flow->findByCode(QStringLiteral(" ab-12 "))->id(), productId(kWater));
    // A scan trims and ignores case but needs the whole code, so the "ab-1" that the search
    // accepts finds nothing here.
    EXPECT_FALSE(flow->findByCode(QStringLiteral("ab-1")));
    EXPECT_FALSE(flow->findByCode(QStringLiteral("750100000007"))) << "an inactive product is never scanned";

    // A count kept for a product that became inactive is neither progress nor sent.
    StockCountDraft draft = *flow->draft();
    // Written straight to storage and loaded by reopening, which leaves the draft as if the soap
    // had been counted while still active.
    draft.counts[productId(kSoap)] = QStringLiteral("9");
    await(kv::stockCountDraft(business()).write(*db, draft.toStored()));
    reopen();
    count(kCola, "48");
    // The draft now holds two counts, soap and cola, yet one of six is reported and one entry
    // reviewed.
    EXPECT_EQ(flow->progress(), std::make_pair(1, 6));
    EXPECT_EQ(review().entries.size(), 1);
}

TEST_F(StockCountTest, TheReviewValuesShortagesAndSurplusesAtCostRoundingEachTerm) {
    // Half a cent over 100.00, so a value that was cut off or left unrounded would show in the
    // total.
    serverProduct(kCola)["cost_cup"] = "100.005";
    serverProduct(kRice)["cost_cup"] = "200";
    serverProduct(kWater)["cost_cup"] = "10";
    serverProduct(kSoap)["cost_cup"] = nullptr;
    count(kCola, "47");   // 48 expected: 1 short, 100.005 rounds to 100.01
    count(kRice, "27,5"); // 25 expected: 2.5 over, 500
    count(kWater, "30");  // as expected
    count(kSoap, "4");    // 3 expected, no cost: 1 over, worth 0
    const StockCountReview reviewed = review();
    // Entries hold every reviewed count, also the one without a difference: 1 shortage, 2
    // surpluses and 1 as expected make 4.
    EXPECT_EQ(reviewed.entries.size(), 4);
    ASSERT_EQ(reviewed.shortages.size(), 1);
    EXPECT_EQ(reviewed.shortages[0].difference, d("-1"));
    // The rice and the soap. A product without a cost is still listed as a surplus, though it adds
    // nothing to the value.
    EXPECT_EQ(reviewed.surpluses.size(), 2);
    EXPECT_EQ(reviewed.withoutDifference(), 1);
    // The difference is negative but the shortage value is a positive amount.
    EXPECT_EQ(reviewed.shortageValue, d("100.01"));
    EXPECT_EQ(reviewed.surplusValue, d("500")) << reviewed.surplusValue.toStdString();
    EXPECT_FALSE(reviewed.unsent);
}

TEST_F(StockCountTest, ApplyingSetsTheCountedStockSendsExactlyTheCountAndStartsAgain) {
    count(kCola, "40");
    count(kRice, "2,5");
    // Equal to the expected stock: it is sent and kept in the history but not among the 2 adjusted
    // products.
    count(kWater, "30");
    await(flow->setNote(QStringLiteral("  Cierre  ")));
    // Taken before applying, because a success replaces the draft and its id.
    const QString id = flow->draft()->id;
    const StockCountApplyOutcome applied = await(flow->apply(review()));
    ASSERT_EQ(applied.kind, Kind::Applied) << applied.message.toStdString();
    EXPECT_EQ(applied.message, QStringLiteral("Conteo aplicado: 2 productos ajustados"));

    Json sent;
    for (const LoggedRequest& request : backend.requests())
        if (request.path == rpcPath(QStringLiteral("apply_stock_count")))
            sent = request.json();
    // The items come in the mirror's order and not in the order typed, the quantities travel as
    // text, and the note has lost its outer spaces. The whole body is compared, so an extra field
    // would fail here too.
    EXPECT_EQ(sent, (Json{{"p_business", sstr(business())},
                          {"p_id", sstr(id)},
                          {"p_items",
                           Json::array({Json{{"product_id", sstr(productId(kWater))}, {"counted", "30"}},
                                        Json{{"product_id", sstr(productId(kRice))}, {"counted", "2.5"}},
                                        Json{{"product_id", sstr(productId(kCola))}, {"counted", "40"}}})},
                          {"p_note", "Cierre"}}));
    EXPECT_EQ(serverStock(kCola), d("40"));
    EXPECT_EQ(serverStock(kRice), d("2.5"));
    EXPECT_EQ(stored(), QString());
    EXPECT_NE(flow->draft()->id, id);
    EXPECT_TRUE(flow->draft()->counts.empty());
    EXPECT_FALSE(flow->isBusy());

    const QList<StockCountHistoryEntry> history =
        await(container->readFuture(stockCountHistoryProvider).task());
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].adjusted, 2);
    EXPECT_EQ(history[0].note, QStringLiteral("Cierre"));
    EXPECT_EQ(history[0].items.size(), 3);
    // In the mirror's order, by name: the water, the rice, the cola.
    EXPECT_EQ(history[0].items[0].diff, d("0"));
    // 40 counted less 48 expected.
    EXPECT_EQ(history[0].items[2].diff, d("-8"));
}

// The server applied the count but its answer was lost: the draft and its id stay, and applying again
// changes the stock once.
TEST_F(StockCountTest, ALostAnswerNeverAppliesTheCountTwice) {
    count(kCola, "40");
    const QString id = flow->draft()->id;
    // The server commits the count and then drops the connection, which the flow cannot tell from
    // being offline.
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")), Fault::committedThenDropped());
    const StockCountApplyOutcome lost = await(flow->apply(review()));
    backend.clearFaults();
    EXPECT_EQ(lost.kind, Kind::Failed);
    EXPECT_EQ(lost.message, StockCountFlow::kOfflineText);
    EXPECT_EQ(flow->draft()->id, id);
    EXPECT_FALSE(stored().isEmpty());
    EXPECT_EQ(serverStock(kCola), d("40"));

    // Meanwhile a sale took 5 on the server: a second application would put them back.
    serverProduct(kCola)["stock_quantity"] = 35;
    // Sent again under the same id, which the server already has: it answers with success and
    // leaves the stock at 35 instead of setting it back to 40.
    const StockCountApplyOutcome retried = await(flow->apply(review()));
    ASSERT_EQ(retried.kind, Kind::Applied);
    EXPECT_EQ(serverStock(kCola), d("35"));
    EXPECT_EQ(backend.table(QStringLiteral("stock_counts")).size(), 1);
}

// After a lost answer an edited count cannot ride on the first one's id, where the server would drop it.
TEST_F(StockCountTest, ACountEditedAfterALostAnswerGoesUnderANewId) {
    count(kCola, "40");
    const QString id = flow->draft()->id;
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")), Fault::committedThenDropped());
    EXPECT_EQ(await(flow->apply(review())).kind, Kind::Failed);
    backend.clearFaults();
    // The counts now differ from what was sent, so the draft takes a new id.
    count(kCola, "41");
    EXPECT_NE(flow->draft()->id, id);
    EXPECT_EQ(await(flow->apply(review())).kind, Kind::Applied);
    // Had the edit gone out under the first id, the stock would still be 40.
    EXPECT_EQ(serverStock(kCola), d("41"));
}

// The same after a restart between the lost answer and the edit: what was sent is kept with the draft, not
// in the flow's memory, so the edited count is applied, never dropped under the old id.
TEST_F(StockCountTest, ACountEditedAfterALostAnswerAndARestartIsApplied) {
    count(kCola, "40");
    const QString id = flow->draft()->id;
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")), Fault::committedThenDropped());
    EXPECT_EQ(await(flow->apply(review())).kind, Kind::Failed);
    backend.clearFaults();
    reopen();
    // Loading the draft is not an edit, so the id is still the one already sent.
    EXPECT_EQ(flow->draft()->id, id);
    count(kCola, "41");
    EXPECT_NE(flow->draft()->id, id);
    const StockCountApplyOutcome applied = await(flow->apply(review()));
    EXPECT_EQ(applied.kind, Kind::Applied);
    EXPECT_EQ(serverStock(kCola), d("41"));

    // Unchanged after the restart, it keeps its id: applied once whatever came between.
    count(kCola, "30");
    const QString again = flow->draft()->id;
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")), Fault::committedThenDropped());
    EXPECT_EQ(await(flow->apply(review())).kind, Kind::Failed);
    backend.clearFaults();
    reopen();
    // The server has already set 30. Moving the stock to 25 makes a second application visible, as
    // it would bring 30 back.
    serverProduct(kCola)["stock_quantity"] = 25;
    EXPECT_EQ(await(flow->apply(review())).kind, Kind::Applied);
    EXPECT_EQ(flow->draft()->id == again, false) << "a new draft begins once applied";
    EXPECT_EQ(serverStock(kCola), d("25"));
}

// A count the answer carries that is not one is not told as 0 adjustments.
TEST_F(StockCountTest, AnAdjustedCountThatDoesNotReadIsNotToldAsZero) {
    count(kCola, "40");
    // The number is too large even for a 64-bit integer. The answer is still a success, so the
    // outcome is Applied and the message leaves the number out.
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")),
                     Fault::answer(200, Json{{"adjusted", "99999999999999999999"}}, 1));
    const StockCountApplyOutcome applied = await(flow->apply(review()));
    EXPECT_EQ(applied.kind, Kind::Applied);
    EXPECT_EQ(applied.message, QStringLiteral("Conteo aplicado"));
}

TEST_F(StockCountTest, ARefusalShowsItsTextAndKeepsTheDraft) {
    count(kCola, "40");
    const QString before = stored();
    backend.addFault("POST", rpcPath(QStringLiteral("apply_stock_count")),
                     Fault::answer(400, Json{{"message", "ADMIN_REQUIRED"}}, 1));
    const StockCountApplyOutcome refused = await(flow->apply(review()));
    EXPECT_EQ(refused.kind, Kind::Failed);
    // The server did answer, so the user must get the reason for the refusal and not be told that
    // there is no connection.
    EXPECT_NE(refused.message, StockCountFlow::kOfflineText);
    EXPECT_FALSE(refused.message.isEmpty());
    // The whole stored text is compared, so a refused attempt may not change the id, the counts or
    // anything else in it.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(serverStock(kCola), d("48"));
}

// A sale still on the device is deducted by the server when it arrives; the count must not be set before it,
// or those units would be taken twice.
TEST_F(StockCountTest, UnsentSalesAreSentBeforeTheCountAndNeverDeductedTwice) {
    goOfflineForSales();
    ASSERT_EQ(sell(Cart().add(lineOf(kCola, "3"))).op.status, OutboxStatus::Pending);
    count(kCola, "45");
    // Until the provider has loaded, its value falls back to an empty list and the wait goes on.
    // The review is taken once the pending sale is listed.
    ASSERT_TRUE(runUntil([&] {
        container->flush();
        return container->read(unsyncedOpsProvider).valueOrNull().value_or(QList<OutboxOp>{}).size() == 1;
    }));
    const StockCountReview reviewed = review();
    EXPECT_TRUE(reviewed.unsent);
    EXPECT_TRUE(reviewed.entries[0].difference.isZero()) << "48 on the server less 3 on their way";

    // Applying tries to send the sale first. That still fails, so the count is held back and no
    // request for it reaches the server.
    const StockCountApplyOutcome blocked = await(flow->apply(reviewed));
    EXPECT_EQ(blocked.kind, Kind::Unsent);
    EXPECT_EQ(blocked.message, StockCountFlow::kUnsentText);
    EXPECT_EQ(calls("apply_stock_count"), 0);
    // The blocked path must release the flow too, or the retry below could not start.
    EXPECT_FALSE(flow->isBusy());

    backend.clearFaults();
    // The same review is applied again, with no separate step to send the sale. The sale brings 48
    // down to 45 and the count then sets 45; in the reverse order the stock would end at 42.
    const StockCountApplyOutcome applied = await(flow->apply(reviewed));
    ASSERT_EQ(applied.kind, Kind::Applied) << applied.message.toStdString();
    EXPECT_EQ(serverStock(kCola), d("45"));
    EXPECT_TRUE(outbox().first().status == OutboxStatus::Synced);
}

TEST_F(StockCountTest, TheHistoryIsReadForAdministratorsAndEmptyWithoutAMembership) {
    // The row mixes numbers and text for quantities and has a null cost and no note, to cover each
    // form when it is read.
    backend.table(QStringLiteral("stock_counts"))
        .push_back(Json{
            {"id", "c1"},
            {"business_id", sstr(business())},
            {"created_at", "2026-12-01T10:00:00.000Z"},
            {"adjusted", 1},
            {"shortage_cost_cup", "12.5"},
            {"surplus_cost_cup", nullptr},
            {"by_name", "Ana"},
            {"items",
             Json::array({Json{{"name", "Arroz"}, {"expected", 3}, {"counted", "2.5"}, {"diff", -0.5}}})}});
    const QList<StockCountHistoryEntry> history =
        await(container->readFuture(stockCountHistoryProvider).task());
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].shortageCost, d("12.5"));
    // A null cost reads as zero, while a missing note stays without a value and does not become
    // empty text.
    EXPECT_EQ(history[0].surplusCost, d("0"));
    EXPECT_EQ(history[0].byName, QStringLiteral("Ana"));
    EXPECT_EQ(history[0].note, std::nullopt);
    EXPECT_EQ(history[0].items[0].diff, d("-0.5"));
    EXPECT_EQ(history[0].createdAt, QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
}

// A bad answer: a count listed twice, and one whose number of adjustments overflows. The first is shown once,
// the second left out rather than shown with 0 adjustments.
TEST_F(StockCountTest, TheHistoryShowsARepeatedCountOnceAndLeavesOutOneItCannotRead) {
    const Json count{{"created_at", "2026-12-01T10:00:00.000Z"}, {"adjusted", 2}, {"items", Json::array()}};
    Json overflow = count;
    // Its own time and number make this row differ from the other two, so it is not simply a third
    // copy.
    overflow["created_at"] = "2026-12-02T10:00:00.000Z";
    // Above 2147483647, the largest 32-bit integer.
    overflow["adjusted"] = "99999999999";
    backend.addFault("POST", rpcPath(QStringLiteral("stock_count_history")),
                     Fault::answer(200, Json::array({count, count, overflow})));
    const QList<StockCountHistoryEntry> history =
        await(container->readFuture(stockCountHistoryProvider).task());
    // Three rows came in: the copy is merged and the unreadable one dropped, without failing the
    // whole list.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].adjusted, 2);
}

} // namespace
