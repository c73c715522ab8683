/*
 * Follows a delivery of goods from the typed lines to the stock, costs and supplier debt on a test
 * server. ReceiveGoodsFlow keeps the lines as text, stores them as a draft after a quiet moment,
 * and on save checks them, then queues the receipt and, when a supplier was chosen, the link to
 * it. Receipt and link share the receipt's id, and the link must follow the receipt. Much of the
 * file breaks this path on purpose, with refused, hanging, delayed or lost answers, a closed
 * screen or no connection, and checks that goods are counted once and the draft survives only when
 * the receipt does not. Amounts build on the fixture's products: product 0 costs 100 and sells at
 * 180, product 2 costs 200.
 */
#include "../receive_fixture.h"

#include <gtest/gtest.h>

namespace verallo::test {
namespace {

class ReceiveGoodsFlowTest : public ReceiveTest {};

TEST_F(ReceiveGoodsFlowTest, LinesStartFromThePreviousCostAndConvertCurrencies) {
    auto flow = openFlow();
    addLine(*flow, 0, "5");
    addLine(*flow, 1, "2");
    const ReceiveLine& refresco = flow->lines()[0];
    EXPECT_EQ(refresco.cost, QStringLiteral("100"));
    EXPECT_EQ(refresco.price, QStringLiteral("180"));
    // A previous cost of zero leaves the field empty.
    EXPECT_EQ(flow->lines()[1].cost, QString());

    // At 300 CUP to the dollar, 150 CUP becomes 0,5 USD, and going back to CUP gives 150 again:
    // changing the currency converts the amount in the field.
    flow->setCost(0, QStringLiteral("150"));
    ASSERT_TRUE(flow->setCurrency(0, QStringLiteral("USD")));
    EXPECT_EQ(flow->lines()[0].cost, QStringLiteral("0,5"));
    EXPECT_EQ(flow->costCup(flow->lines()[0]), Decimal(150));
    ASSERT_TRUE(flow->setCurrency(0, QStringLiteral("CUP")));
    EXPECT_EQ(flow->lines()[0].cost, QStringLiteral("150"));

    flow->setCost(1, QStringLiteral("1,25"));
    ASSERT_TRUE(flow->setCurrency(1, QStringLiteral("EUR")));
    // Typed again because choosing the currency converted the first 1,25 as if it were CUP. At 330
    // CUP to the euro, 1,25 is 412.50.
    flow->setCost(1, QStringLiteral("1,25"));
    EXPECT_EQ(flow->costCup(flow->lines()[1]), Decimal::parse("412.5"));
    // 5 × 150 + 2 × 412.50
    EXPECT_EQ(flow->total(), Decimal(1575));
}

TEST_F(ReceiveGoodsFlowTest, ACurrencyWithoutRateCannotBeChosen) {
    // Emptied before the flow opens, so it never learns a rate for the euro.
    backend.table(QStringLiteral("exchange_rates")) = Json::array();
    auto flow = openFlow();
    addLine(*flow, 0, "1");
    EXPECT_FALSE(flow->setCurrency(0, QStringLiteral("EUR")));
    // A refused change leaves the line in the currency it had.
    EXPECT_EQ(flow->lines()[0].currency, QStringLiteral("CUP"));
    // The dollar falls back to the current rate of the device.
    EXPECT_EQ(flow->rateOf(QStringLiteral("USD")), Decimal(300));
}

TEST_F(ReceiveGoodsFlowTest, PacksFillTheQuantity) {
    // The pack size is set on the server and has to reach the device by a sync; the wait below
    // holds the test until the local product has it.
    serverProduct(0)["pack_size"] = 12;
    clock.advance(std::chrono::seconds(100000));
    await(sync->run(business(), true).task());
    productsWhen(
        [&](const QList<Product>& list) { return find(list, productId(0))->packSize().has_value(); });
    auto flow = openFlow();
    // The quantity starts empty, so the 24 below can only come from 2 packs of 12.
    addLine(*flow, 0, "");
    flow->setPacks(0, QStringLiteral("2"));
    EXPECT_EQ(flow->lines()[0].quantity, QStringLiteral("24"));
    // Neither a negative count nor a word touches the quantity: the last good value stays.
    flow->setPacks(0, QStringLiteral("-1"));
    flow->setPacks(0, QStringLiteral("dos"));
    EXPECT_EQ(flow->lines()[0].quantity, QStringLiteral("24"));
}

// The rules in their order: each case breaks the rule named and, where it matters, a later one too.
struct CheckCase {
    // Only labels a failure through SCOPED_TRACE. What a case types is set in
    // ReceiveCheckTest::fill, under the case's position in the table.
    const char* name;
    QString message;
};

// The position here is the parameter of the test and the case number in fill(), so a row inserted
// in the middle moves every later case and both places must change together. Row 0 has no case
// there: it is the empty form.
const CheckCase kCheckCases[] = {
    {"no lines", QStringLiteral("Añade al menos un producto de los que llegaron.")},
    {"cost of the first line before the second's quantity",
     QStringLiteral(
         "Revisa el costo o el precio de Refresco de cola 355 ml: escribe solo números (ej. 150).")},
    {"quantity zero",
     QStringLiteral("Escribe cuántas unidades llegaron de Cerveza clara 355 ml (un número mayor que cero).")},
    {"missing rate",
     QStringLiteral("Falta la tasa de EUR para el costo de Refresco de cola 355 ml. Escríbelo en "
                    "CUP o configura la tasa.")},
    {"unreadable price",
     QStringLiteral(
         "Revisa el costo o el precio de Refresco de cola 355 ml: escribe solo números (ej. 150).")},
    {"paid above total", QStringLiteral("Lo pagado debe ser un monto válido, no mayor al costo total.")},
    {"paid not an amount", QStringLiteral("Lo pagado debe ser un monto válido, no mayor al costo total.")},
    // The numbers no shop means, and signs where a field has none.
    {"half a unit of a product sold in whole units",
     QStringLiteral(
         "Cantidad de Cerveza clara 355 ml: este producto se vende por unidades enteras: quita los "
         "decimales.")},
    {"a negative price", QStringLiteral("Precio de Refresco de cola 355 ml: no puede ser negativo.")},
    {"a negative cost", QStringLiteral("Costo de Refresco de cola 355 ml: no puede ser negativo.")},
    {"a negative amount paid",
     QStringLiteral("Lo pagado debe ser un monto válido, no mayor al costo total.")},
    {"a cost of 1e30", QStringLiteral("Costo de Refresco de cola 355 ml: escribe solo números (ej. 150).")},
    {"a cost of ten thousand digits",
     QStringLiteral(
         "Costo de Refresco de cola 355 ml: es demasiado grande (el máximo es 999.999.999.999,99).")},
    {"a sub-cent cost", QStringLiteral("Costo de Refresco de cola 355 ml: usa como máximo 2 decimales (los "
                                       "centavos).")},
    {"a billion units",
     QStringLiteral("Cantidad de Refresco de cola 355 ml: es demasiado grande (el máximo es "
                    "999.999.999).")},
};

// Pairs each row of kCheckCases with the form that must produce its message; the parameter is the
// position of the row.
class ReceiveCheckTest : public ReceiveTest, public ::testing::WithParamInterface<int> {
protected:
    void fill(int which, ReceiveGoodsFlow& f) {
        switch (which) {
        case 1:
            // Two rules are broken at once: an unreadable cost on the first line and a zero
            // quantity on the second. The message must be about the first line, so lines are
            // checked in order, not rule by rule across all of them.
            addLine(f, 0, "3", "abc");
            addLine(f, 2, "0");
            break;
        case 2:
            addLine(f, 2, "0");
            break;
        case 3:
            addLine(f, 0, "3", "2");
            // The currency is chosen while its rate still exists, since setCurrency refuses one
            // without a rate. Only then is the table emptied and the configuration read again, and
            // the wait lasts until the flow has lost the rate.
            f.setCurrency(0, QStringLiteral("EUR"));
            backend.table(QStringLiteral("exchange_rates")) = Json::array();
            container->invalidate(paymentConfigProvider);
            settleUntil([&] { return !f.rateOf(QStringLiteral("EUR")); });
            break;
        case 4:
            addLine(f, 0, "3");
            f.setPrice(0, QStringLiteral("1x"));
            break;
        case 5:
        case 6:
            // The total is 2 × 100 = 200, so 201 is one too many. The word in case 6 gets the same
            // message.
            addLine(f, 0, "2", "100");
            f.setSupplier(SupplierChoice{addSupplier("Dulcería Ana"), QStringLiteral("Dulcería Ana")});
            f.setPaid(which == 5 ? QStringLiteral("201") : QStringLiteral("mucho"));
            break;
        case 7:
            // Product 2 is sold in whole units, so the quantity is refused although it is a
            // readable number.
            addLine(f, 2, "1,5");
            break;
        case 8:
            // The cost is valid here, so the negative price is the only thing left to refuse.
            addLine(f, 0, "3", "100");
            f.setPrice(0, QStringLiteral("-180"));
            break;
        case 9:
            addLine(f, 0, "3", "-100");
            break;
        case 10:
            addLine(f, 0, "2", "100");
            f.setSupplier(SupplierChoice{addSupplier("Dulcería Ana"), QStringLiteral("Dulcería Ana")});
            f.setPaid(QStringLiteral("-50"));
            break;
        case 11:
            // Exponent notation is refused as not being plain digits, not as being too large.
            addLine(f, 0, "3", "1e30");
            break;
        case 12:
            // The temporary byte array lives until the end of the full expression, so the pointer
            // stays valid for the whole call. The length must lead to the message about the
            // maximum, not to one about unreadable text.
            addLine(f, 0, "3", QString(10000, QLatin1Char('9')).toLatin1().constData());
            break;
        case 13:
            // Three decimals: half a cent more than 100 is refused instead of being rounded.
            addLine(f, 0, "3", "100,005");
            break;
        case 14:
            // One above the largest quantity allowed, 999.999.999.
            addLine(f, 0, "1000000000", "100");
            break;
        default:
            break;
        }
    }
};

TEST_P(ReceiveCheckTest, RefusesInTheRuleOrderWithoutSending) {
    const CheckCase& c = kCheckCases[GetParam()];
    SCOPED_TRACE(c.name);
    auto flow = openFlow();
    fill(GetParam(), *flow);
    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Invalid);
    EXPECT_EQ(outcome.message, c.message);
    // The refusal comes from the device: the receipt never reached the server.
    EXPECT_EQ(calls("receive_goods"), 0);
}

// The range follows the size of the table, so a new row runs by itself. Without its own case in
// fill() it would be tested with an empty form.
INSTANTIATE_TEST_SUITE_P(Rules, ReceiveCheckTest, ::testing::Range(0, int(std::size(kCheckCases))));

TEST_F(ReceiveGoodsFlowTest, SavedOnlineRaisesStockAndLinksTheSupplierWithWhatWasPaid) {
    const QString supplier = addSupplier("Dulcería Ana");
    auto flow = openFlow();
    // 10 × 120 = 1200, and the next line keeps its previous cost, 2 × 200 = 400. The total is
    // 1600, so after paying 1.000, one thousand, 600 is owed.
    addLine(*flow, 0, "10", "120");
    addLine(*flow, 2, "2");
    flow->setPrice(1, QStringLiteral("250"));
    flow->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
    flow->setPaid(QStringLiteral("1.000"));
    flow->setNotes(QStringLiteral("  Factura 123 "));
    EXPECT_EQ(flow->owedNow(), Decimal(600));

    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Saved);
    EXPECT_EQ(outcome.message,
              QStringLiteral("Mercancía recibida: existencias, costos y precios actualizados"));
    // Product 0 had 48 and product 2 had 72 before the delivery.
    EXPECT_EQ(serverDecimal(0, "stock_quantity"), Decimal(58));
    EXPECT_EQ(serverDecimal(2, "stock_quantity"), Decimal(74));
    EXPECT_EQ(serverDecimal(2, "price_cup"), Decimal(250));

    const OutboxOp op = outbox().front();
    const Json payload = payloadOf(op);
    // The receipt takes the id of its outbox operation. That is how the link, queued before any
    // answer, can name the receipt it belongs to.
    EXPECT_EQ(payload["p_id"], sstr(op.id));
    EXPECT_EQ(payload["p_supplier"], "Dulcería Ana");
    EXPECT_EQ(payload["p_notes"], "Factura 123");
    EXPECT_EQ(payload["p_items"][0]["unit_cost_cup"], "120");
    // A price that was not changed goes as null, while a cost is sent even when it is the previous
    // one, as in the second line.
    EXPECT_EQ(payload["p_items"][0]["price_cup"], nullptr);
    EXPECT_EQ(payload["p_items"][1]["price_cup"], "250");
    EXPECT_EQ(payload["p_items"][1]["unit_cost_cup"], "200");

    const Json link = lastParams(QStringLiteral("set_receipt_supplier"));
    EXPECT_EQ(link["p_receipt"], sstr(op.id));
    EXPECT_EQ(link["p_paid_cup"], "1000");
    const Json purchases = purchasesOf(supplier);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(decimalFromJson(purchases[0]["total_cost_cup"]), Decimal(1600));
    EXPECT_EQ(decimalFromJson(purchases[0]["paid_cup"]), Decimal(1000));
    // A finished receipt must not come back as a draft the next time the screen opens.
    EXPECT_EQ(storedDraft(), QString());
}

// The link goes through the outbox right behind its receipt: one the server refuses leaves the supplier as
// text; one that does not answer in time is sent again later and the debt is counted then.
TEST_F(ReceiveGoodsFlowTest, ALinkThatFailsKeepsTheSupplierAsTextAndOneThatWaitsIsSentLater) {
    const QString supplier = addSupplier("Dulcería Ana");
    backend.addFault("POST", rpcPath(QStringLiteral("set_receipt_supplier")),
                     Fault::answer(400, Json{{"message", "SUPPLIER_NOT_FOUND"}}, 1));
    auto refused = openFlow();
    addLine(*refused, 0, "1", "100");
    refused->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
    EXPECT_EQ(await(refused->save()).message,
              QStringLiteral("Mercancía recibida, pero no se pudo asignar el proveedor ni lo "
                             "pagado. Quedó solo como texto."));
    // The goods were received, but without the link the supplier has no purchase and so no debt.
    EXPECT_TRUE(purchasesOf(supplier).empty());

    backend.addFault("POST", rpcPath(QStringLiteral("set_receipt_supplier")), Fault::hanging(1));
    auto waiting = openFlow();
    addLine(*waiting, 0, "1", "100");
    waiting->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
    auto save = waiting->save();
    // The second call counting the refused one above. Waiting until it is on its way makes sure
    // that the time advanced next runs out on the link and not on the receipt.
    ASSERT_TRUE(runUntil([&] { return calls("set_receipt_supplier") == 2; }));
    // Past this wait the save stops holding the screen and answers that the link will be sent
    // later; the operation stays in the outbox.
    clock.advance(ProductRepository::kQueueWait);
    EXPECT_EQ(
        await(std::move(save)).message,
        QStringLiteral("Mercancía recibida: existencias, costos y precios actualizados. El proveedor y lo "
                       "pagado se asignarán al enviarse."));
    // The hanging request is let go and the running sync stopped before a new run sends the link
    // again.
    backend.releaseHangingConnections();
    stopSyncing();
    await(sync->run(business(), true).task());
    // One purchase, from the second receipt: the link refused earlier is not tried again.
    EXPECT_EQ(purchasesOf(supplier).size(), 1u);
}

// A kill at any instant of "Registrar recepción" leaves one truth: the receipt and its link queued with the
// draft cleared, or none of them.
TEST_F(ReceiveGoodsFlowTest, TheReceiptItsLinkAndTheClearedDraftAreOneWrite) {
    const QString supplier = addSupplier("Dulcería Ana");
    // A request that hangs holds the test at the moment between the local write and the server's
    // answer.
    backend.addFault("POST", rpcPath(QStringLiteral("receive_goods")), Fault::hanging(1));
    auto flow = openFlow();
    addLine(*flow, 0, "4", "100");
    flow->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
    // Writes the draft now instead of after the quiet time. The wait below matters: without a
    // stored draft, finding it empty later would prove nothing.
    flow->flush();
    ASSERT_TRUE(runUntil([&] { return !storedDraft().isEmpty(); }));
    auto save = flow->save();
    // The request is only seen once the operation has been queued, so the local write is complete
    // by now.
    ASSERT_TRUE(runUntil([&] { return calls("receive_goods") == 1; }));
    // What a restart at this instant would find.
    EXPECT_EQ(storedDraft(), QString());
    QStringList kinds;
    for (const OutboxOp& op : outbox())
        kinds << op.kind;
    // The order counts as well: the server can only link a receipt it already has.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("receive_goods"), QStringLiteral("set_receipt_supplier")}));
    backend.releaseHangingConnections();
    clock.advance(ProductRepository::kQueueWait);
    // Saved although the server never answered in time, because the queued receipt will be sent.
    EXPECT_EQ(await(std::move(save)).kind, ReceiveOutcome::Kind::Saved);
}

TEST_F(ReceiveGoodsFlowTest, SavedOfflineTheSupplierLinkFollowsTheReceipt) {
    const QString supplier = addSupplier("Dulcería Ana");
    auto flow = openFlow();
    addLine(*flow, 0, "4", "100");
    flow->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
    flow->setPaid(QStringLiteral("150"));
    // The connection goes after the form is filled, so only the save runs without it.
    goOffline();
    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Saved);
    EXPECT_EQ(outcome.message, QStringLiteral("Guardado sin conexión: se enviará solo al volver internet. El "
                                              "proveedor y lo pagado se asignarán al enviarse."));
    EXPECT_EQ(storedDraft(), QString());
    const QList<OutboxOp> ops = outbox();
    // Receipt and link wait together, each as an operation of its own.
    ASSERT_EQ(ops.size(), 2);

    backend.clearFaults();
    clock.advance(std::chrono::seconds(120));
    await(sync->run(business(), true).task());
    // 48 + 4 units. The purchase then shows 4 × 100 = 400 in total with 150 paid, the same as if
    // it had been sent at once.
    EXPECT_EQ(serverDecimal(0, "stock_quantity"), Decimal(52));
    const Json purchases = purchasesOf(supplier);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(decimalFromJson(purchases[0]["total_cost_cup"]), Decimal(400));
    EXPECT_EQ(decimalFromJson(purchases[0]["paid_cup"]), Decimal(150));
    for (const OutboxOp& op : outbox())
        EXPECT_EQ(op.status, OutboxStatus::Synced) << op.kind.toStdString();
}

TEST_F(ReceiveGoodsFlowTest, ALostAnswerDoesNotRecordTheGoodsTwice) {
    // The server records the receipt but its answer is lost, so the device has to send again
    // without knowing that the goods are already counted.
    backend.addFault("POST", rpcPath(QStringLiteral("receive_goods")), Fault::committedThenDropped(2));
    auto flow = openFlow();
    addLine(*flow, 0, "6", "100");
    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Saved);
    EXPECT_EQ(serverDecimal(0, "stock_quantity"), Decimal(54));
    backend.clearFaults();
    clock.advance(std::chrono::seconds(120));
    await(sync->run(business(), true).task());
    EXPECT_EQ(outbox().front().status, OutboxStatus::Synced);
    // Still 48 + 6 = 54 after the later sync: the repeated request carries the same id, and the
    // server recognises it.
    EXPECT_EQ(serverDecimal(0, "stock_quantity"), Decimal(54));
    EXPECT_EQ(backend.table(QStringLiteral("goods_receipts")).size(), 1u);
}

TEST_F(ReceiveGoodsFlowTest, ClosingDuringTheSaveLeavesNoDraftToRegisterAgain) {
    // The answer takes three seconds, which leaves time to close the flow while the request is on
    // its way.
    backend.addFault("POST", rpcPath(QStringLiteral("receive_goods")), Fault::delayed(3000, 1));
    auto flow = openFlow();
    addLine(*flow, 0, "6", "100");
    auto save = flow->save();
    EXPECT_TRUE(flow->isSaving());
    runUntil([&] { return calls("receive_goods") == 1; });
    // The screen closes: its last draft write must not outlive the receipt, which took the draft with it.
    flow.reset();
    // Closing a flow writes its unsaved changes, so this would hold the lines again if the write
    // were not held back during a save.
    EXPECT_EQ(storedDraft(), QString());
    clock.advance(std::chrono::seconds(3));
    // The save finishes even though the flow it was started from is gone.
    const ReceiveOutcome outcome = await(std::move(save));
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Saved);
    EXPECT_EQ(storedDraft(), QString());
    // A flow restores the stored draft when it opens, so no lines here means nothing could be
    // registered a second time.
    auto reopened = openFlow();
    EXPECT_TRUE(reopened->lines().isEmpty());
}

TEST_F(ReceiveGoodsFlowTest, ARefusedReceiptKeepsLinesAndDraft) {
    // Only the server's copy of the product moves to another business. The device still finds the
    // line valid, so the refusal has to come from the server.
    backend.table(QStringLiteral("products"))[0]["business_id"] = "elsewhere";
    auto flow = openFlow();
    addLine(*flow, 0, "2", "100");
    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Failed);
    EXPECT_FALSE(flow->isSaving());
    EXPECT_EQ(flow->lines().size(), 1);
    // The lines must still be there after a restart, so the user can correct them and try again.
    EXPECT_NE(storedDraft(), QString());
}

TEST_F(ReceiveGoodsFlowTest, TheDraftFollowsAfterQuietAndComesBackWithoutInactiveProducts) {
    const QString supplier = addSupplier("Dulcería Ana");
    {
        // Lives in its own block so that its destruction, which writes the last change, happens
        // before the draft is read below.
        auto flow = openFlow();
        addLine(*flow, 0, "3");
        flow->setCurrency(0, QStringLiteral("USD"));
        flow->setCost(0, QStringLiteral("1,5"));
        addLine(*flow, 2, "7");
        flow->setSupplier(SupplierChoice{supplier, QStringLiteral("Dulcería Ana")});
        flow->setPaid(QStringLiteral("100"));
        flow->setNotes(QStringLiteral("Factura 9"));
        // The draft is written 600 ms after the last edit: at 599 nothing is stored, and one more
        // millisecond writes it.
        clock.advance(std::chrono::milliseconds(599));
        EXPECT_EQ(storedDraft(), QString());
        clock.advance(std::chrono::milliseconds(1));
        const Json draft = Json::parse(sstr(storedDraft()));
        // The draft keeps the text as typed, "1,5" with its comma, so it can be restored even when
        // it is not a valid number yet.
        EXPECT_EQ(draft["lines"][0], (Json{{"p", sstr(productId(0))},
                                           {"q", "3"},
                                           {"c", "1,5"},
                                           {"pr", "180"},
                                           {"pk", ""},
                                           {"cur", "USD"}}));
        EXPECT_EQ(draft["sup"], (Json{{"id", sstr(supplier)}, {"name", "Dulcería Ana"}}));
        EXPECT_EQ(draft["paid"], "100");
        // Changed after the draft was written, with no time advanced: only closing can store this
        // 8.
        flow->setQuantity(1, QStringLiteral("8"));
        // Closing writes what changed since.
    }
    EXPECT_EQ(Json::parse(sstr(storedDraft()))["lines"][1]["q"], "8");

    // The product is switched off on the server, and the sync has to bring that to the device
    // before the flow opens again.
    serverProduct(2)["is_active"] = false;
    clock.advance(std::chrono::seconds(100000));
    await(sync->run(business(), true).task());
    productsWhen([&](const QList<Product>& list) { return !find(list, productId(2))->row().isActive; });
    auto flow = openFlow();
    // The line of product 2 is dropped on restoring, while the other line, the supplier and the
    // notes come back.
    ASSERT_EQ(flow->lines().size(), 1);
    EXPECT_EQ(flow->lines()[0].currency, QStringLiteral("USD"));
    EXPECT_EQ(flow->lines()[0].cost, QStringLiteral("1,5"));
    EXPECT_EQ(flow->supplier(), (ReceiveSupplier{supplier, QStringLiteral("Dulcería Ana")}));
    EXPECT_EQ(flow->notes(), QStringLiteral("Factura 9"));
}

TEST_F(ReceiveGoodsFlowTest, AnUnreadableDraftIsReplaced) {
    // Stored before the flow opens, since the draft is read on opening.
    await(kv::receiveGoodsDraft(business()).write(*db, QStringLiteral("{not json")));
    auto flow = openFlow();
    // Broken text gives an empty form instead of an error, and the next edit writes a good draft
    // over it.
    EXPECT_TRUE(flow->lines().isEmpty());
    addLine(*flow, 0, "1");
    clock.advance(ReceiveGoodsFlow::kDraftDelay);
    EXPECT_EQ(Json::parse(sstr(storedDraft()))["lines"].size(), 1u);
}

TEST_F(ReceiveGoodsFlowTest, ScanningFindsActiveProductsOnce) {
    serverProduct(5)["is_active"] = false;
    clock.advance(std::chrono::seconds(100000));
    await(sync->run(business(), true).task());
    productsWhen([&](const QList<Product>& list) { return !find(list, productId(5))->row().isActive; });
    auto flow = openFlow();
    // Spaces around the scanned code are ignored.
    EXPECT_TRUE(await(flow->addScanned(QStringLiteral(" 750100000001 "))).added);
    // A second scan adds neither a line nor a unit; it tells the user to type the quantity.
    EXPECT_EQ(await(flow->addScanned(QStringLiteral("750100000001"))).message,
              QStringLiteral("Refresco de cola 355 ml ya está en la lista: escribe la cantidad"));
    // A product that is no longer active gets the same answer as a code nobody has.
    EXPECT_EQ(await(flow->addScanned(QStringLiteral("750100000006"))).message,
              QStringLiteral("No hay un producto con ese código"));
    EXPECT_EQ(flow->lines().size(), 1);
    EXPECT_EQ(flow->pickable().size(), 5);
}

TEST_F(ReceiveGoodsFlowTest, ASellerNeverSendsAPaidAmount) {
    becomeRole("seller");
    // The business has to allow sellers to receive goods before the flow opens.
    backend.table(QStringLiteral("businesses"))[0]["settings"]["sellers_can_receive"] = true;
    const QString supplier = addSupplier("Dulcería Ana");
    // An admin's draft restored by a seller still carries an amount paid.
    await(kv::receiveGoodsDraft(business())
              .write(*db, qstr(Json{{"lines", Json::array({Json{{"p", sstr(productId(0))},
                                                                {"q", "2"},
                                                                {"c", "50"},
                                                                {"pr", "180"},
                                                                {"pk", ""},
                                                                {"cur", "CUP"}}})},
                                    {"sup", Json{{"id", sstr(supplier)}, {"name", "Dulcería Ana"}}},
                                    {"paid", "999999"},
                                    {"notes", ""}}
                                   .dump())));
    auto flow = openFlow();
    // The restored amount of 999999 is not shown, so the seller could not see or correct it.
    EXPECT_FALSE(flow->showsPaid());
    ASSERT_EQ(flow->lines().size(), 1);
    // A seller is not told the previous cost, so the line carries none.
    EXPECT_FALSE(flow->lines()[0].previousCost.has_value());
    const ReceiveOutcome outcome = await(flow->save());
    EXPECT_EQ(outcome.kind, ReceiveOutcome::Kind::Saved);
    // The amount in the draft is left out and null is sent. The server takes null as paid in full,
    // hence the 2 × 50 = 100 paid below.
    EXPECT_EQ(lastParams(QStringLiteral("set_receipt_supplier"))["p_paid_cup"], nullptr);
    ASSERT_EQ(purchasesOf(supplier).size(), 1u);
    EXPECT_EQ(decimalFromJson(purchasesOf(supplier)[0]["paid_cup"]), Decimal(100));
}

TEST_F(ReceiveGoodsFlowTest, TheServerRefusesAPaidAmountFromASeller) {
    becomeRole("seller");
    // A seller links a receipt only where sellers receive goods.
    backend.table(QStringLiteral("businesses"))[0]["settings"]["sellers_can_receive"] = true;
    // The receipt is put straight into the server's table, with no purchase linked yet, so the
    // test depends on the link alone.
    backend.table(QStringLiteral("goods_receipts"))
        .push_back(Json{{"id", "r1"},
                        {"business_id", sstr(business())},
                        {"total_cost_cup", 10},
                        {"items_summary", "x"},
                        {"created_at", "2026-12-18T10:00:00.000Z"},
                        {"supplier_purchase", nullptr}});
    const QString supplier = addSupplier("Dulcería Ana");
    // The two calls differ only in the amount paid, so the refusal of the first can only be due to
    // it.
    const auto link = [&](Json paid) {
        return client->rpc(QStringLiteral("set_receipt_supplier"), Json{{"p_business", sstr(business())},
                                                                        {"p_receipt", "r1"},
                                                                        {"p_supplier", sstr(supplier)},
                                                                        {"p_paid_cup", std::move(paid)}});
    };
    // 5 is below the total of 10, so it would be a valid amount from someone allowed to give one.
    EXPECT_THROW(await(link("5")), PostgrestException);
    EXPECT_NO_THROW(await(link(nullptr)));
}

TEST_F(ReceiveGoodsFlowTest, TheNoticeSuggestsAPriceOnceAndTheButtonUsesIt) {
    auto flow = openFlow();
    addLine(*flow, 2, "5", "240");
    // Cerveza: 200 → 240 at a price of 240; its margin was 240 on 200: 288, up to the next 5.
    LineNotice first = flow->notice(0);
    EXPECT_EQ(first.notice.change, CostNotice::Change::Dearer);
    ASSERT_TRUE(first.notice.suggestedPrice.has_value());
    // 240 × 240 ÷ 200 = 288, and prices from 50 up are suggested in multiples of 5, so 290.
    EXPECT_EQ(*first.notice.suggestedPrice, Decimal(290));
    // Reading the notice uses up the cue: the second read of the same suggestion gives none, so
    // the user is alerted once.
    EXPECT_TRUE(first.cue);
    EXPECT_FALSE(flow->notice(0).cue);
    flow->useSuggestion(0);
    EXPECT_EQ(flow->lines()[0].price, QStringLiteral("290"));
    // Applied, it keeps the margin: nothing more is suggested.
    EXPECT_FALSE(flow->notice(0).notice.suggestedPrice.has_value());
    EXPECT_FALSE(flow->belowCost(flow->lines()[0]));
    // The cost is 240, so a price of 200 sells at a loss.
    flow->setPrice(0, QStringLiteral("200"));
    EXPECT_TRUE(flow->belowCost(flow->lines()[0]));
}

} // namespace
} // namespace verallo::test
