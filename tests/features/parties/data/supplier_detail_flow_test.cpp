/*
 * Opens the detail of one supplier and checks its summary, its purchases, the order text and its
 * removal. The summary comes from the suppliers list and the purchases from a call of their own,
 * so one can fail while the other stands. Data is put in the backend first, and the list is
 * invalidated when a supplier is added after it was read.
 */
#include "../suppliers_fixture.h"

#include "features/parties/data/supplier_detail_flow.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class SupplierDetailFlowTest : public SuppliersTest {
protected:
    std::unique_ptr<SupplierDetailFlow> open(const QString& id) {
        auto flow = std::make_unique<SupplierDetailFlow>(*container, id);
        // Waits for both halves, since a flow whose purchases are still loading could pass or fail
        // by chance. An error also ends the wait, because it is no longer Loading.
        settleUntil([&] {
            return flow->supplier() && flow->purchasesState() != SupplierDetailFlow::PurchasesState::Loading;
        });
        return flow;
    }
};

TEST_F(SupplierDetailFlowTest, TheSummarySaysWhatIsOwedAndBought) {
    const QString habana = addSupplier("Distribuidora Habana", "  +53 7 866 1234 ");
    addPurchase(habana, 2 * kDay, 1500, 500);
    auto flow = open(habana);
    ASSERT_TRUE(flow->supplier());
    // 1500 bought with 500 already paid leaves 1000 owed, while the total bought ignores the
    // payment.
    EXPECT_EQ(flow->owedText(), QStringLiteral("Por pagar 1.000 CUP"));
    EXPECT_EQ(flow->boughtText(), QStringLiteral("Le has comprado 1.500 CUP en total"));
    EXPECT_EQ(flow->lastPurchaseText(), QStringLiteral("Última compra: 13 dic 2026"));
    EXPECT_EQ(flow->phone(), QStringLiteral("+53 7 866 1234"));
    EXPECT_EQ(flow->purchases().size(), 1);

    const QString settled = addSupplier("Ana", "   ");
    // The list was read when the first detail opened and does not hold Ana yet; without a new read
    // her flow would find no supplier.
    container->invalidate(suppliersProvider);
    auto other = open(settled);
    EXPECT_EQ(other->owedText(), QStringLiteral("Al día"));
    EXPECT_FALSE(other->lastPurchaseText().has_value());
    EXPECT_TRUE(other->phone().isEmpty());
}

TEST_F(SupplierDetailFlowTest, PurchasesFailAloneWhileTheSummaryStays) {
    const QString habana = addSupplier("Distribuidora Habana");
    auto flow = open(habana);
    // The fault is set after the first load and on the purchases path alone, so the refresh fails
    // there while the list still answers.
    backend.addFault("POST", rpcPath(QStringLiteral("supplier_purchases")),
                     Fault::answer(502, Json{{"message", "bad gateway"}}));
    flow->refresh();
    ASSERT_TRUE(
        settleUntil([&] { return flow->purchasesState() == SupplierDetailFlow::PurchasesState::Error; }));
    EXPECT_TRUE(flow->supplier().has_value());
}

TEST_F(SupplierDetailFlowTest, TheOrderComesFromTheShopsRestockAndWithoutItHasNoLines) {
    const QString name = runLow(0, "1.5", 2, "kg");
    auto flow = open(addSupplier("Ana"));
    // The quantity is written with a decimal comma and its unit, one bullet for the product that
    // runs low.
    EXPECT_EQ(await(flow->orderText()),
              QStringLiteral("Hola, necesito:\n• ") + name + QStringLiteral(": 2,5 kg"));

    goOfflineForSuppliers();
    container->invalidate(restockProvider);
    // Without the restock the text is not an error but the greeting and one empty bullet, left to
    // be filled in by hand.
    EXPECT_EQ(await(flow->orderText()), QStringLiteral("Hola, necesito:\n• "));
}

TEST_F(SupplierDetailFlowTest, RemovingHidesTheSupplierAndKeepsItsPurchases) {
    const QString habana = addSupplier("Distribuidora Habana");
    addPurchase(habana, kDay, 800);
    addSupplier("Ana");
    auto flow = open(habana);
    goOfflineForSuppliers();
    EXPECT_EQ(await(flow->remove()).kind, BusinessCallOutcome::Kind::Failed);
    // A failed removal must leave both suppliers listed, so the flow may not hide one before the
    // server has agreed.
    EXPECT_EQ(names(suppliers()).size(), 2);

    backend.clearFaults();
    const BusinessCallOutcome removed = await(flow->remove());
    ASSERT_EQ(removed.kind, BusinessCallOutcome::Kind::Done);
    // The removal is still the last request at this point. Calling suppliers() first would read
    // the list and put another one behind it.
    EXPECT_EQ(backend.requests().back().json(),
              (Json{{"p_business", sstr(business())}, {"p_id", sstr(habana)}}));
    EXPECT_EQ(names(suppliers()), QStringList{"Ana"});
    EXPECT_EQ(backend.table(QStringLiteral("supplier_purchases")).size(), 1u);
}

} // namespace
