/*
 * Reads suppliers, purchases and restock advice through the container's providers against the
 * fixture's backend, and checks what each role gets and what a failing server does. Tests put rows
 * into the server's tables first and then read a provider. When something changes behind a
 * provider already read, it is invalidated before the next read. The last test goes to the
 * repository directly, so that the server's own refusal is what answers.
 */
#include "../suppliers_fixture.h"

#include "core/backend/backend_errors.h"
#include "features/dashboard/data/restock.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class SuppliersProvidersTest : public SuppliersTest {
protected:
    // The provider is keyed by supplier id, so each supplier has its own list.
    QList<SupplierPurchase> purchasesOf(const QString& supplier) {
        return await(container->readFuture(supplierPurchasesProvider(supplier)).task());
    }
    QList<RestockSuggestion> restock() { return await(container->readFuture(restockProvider).task()); }
};

TEST_F(SuppliersProvidersTest, TheListCarriesWhatTheServerComputed) {
    const QString habana = addSupplier("Distribuidora Habana", "+53 7 866 1234", "Martes");
    addSupplier("Ana");
    addPurchase(habana, 5 * kDay, 1000, 400);
    addPurchase(habana, 2 * kDay, "250.5");
    await(SupplierRepository(*client).addPayment(
        business(),
        SupplierPayment{QStringLiteral("p-1"), habana, Decimal(100), SupplierPayMethod::Cash, {}}));

    const QList<Supplier> list = suppliers();
    ASSERT_EQ(names(list), (QStringList{"Ana", "Distribuidora Habana"}));
    const Supplier& first = list[1];
    // Bought 1000 + 250.5 = 1250.5, paid 400 on receipt plus 100 later, so 750.5 is owed.
    EXPECT_EQ(first.owed(), Decimal::parse("750.5"));
    EXPECT_EQ(first.boughtTotal(), Decimal::parse("1250.5"));
    EXPECT_EQ(first.lastPurchaseAt(), clock.now().addSecs(-2 * kDay.count()));
    EXPECT_EQ(first.notes(), QStringLiteral("Martes"));
    // Checked before the purchases are read, while the list's request is still the last one
    // logged.
    EXPECT_EQ(backend.requests().back().json().dump(), R"({"p_business":")" + sstr(business()) + R"("})");

    // Payments settle the oldest purchase first; the list of purchases is newest first.
    const QList<SupplierPurchase> purchases = purchasesOf(habana);
    ASSERT_EQ(purchases.size(), 2);
    // The later 100 went to the older purchase, 400 + 100 = 500, and none of it to the newer one.
    EXPECT_EQ(purchases[0].totalCost, Decimal::parse("250.5"));
    EXPECT_EQ(purchases[0].paid, Decimal(0));
    EXPECT_EQ(purchases[1].paid, Decimal(500));
}

TEST_F(SuppliersProvidersTest, ASellerSeesSuppliersOnlyWhereSellersReceiveGoods) {
    addSupplier("Ana");
    becomeRole("seller");
    // Drops the calls logged so far, so that the zero below speaks of this read alone: a seller
    // gets an empty list without the server being asked.
    backend.clearLog();
    EXPECT_TRUE(suppliers().isEmpty());
    EXPECT_EQ(calls("list_suppliers"), 0);

    letSellersReceive(true);
    container->invalidate(suppliersProvider);
    EXPECT_EQ(names(suppliers()), QStringList{"Ana"});
    // The purchases and the restock advice stay the administrators'.
    EXPECT_TRUE(purchasesOf(QStringLiteral("s-any")).isEmpty());
    EXPECT_TRUE(restock().isEmpty());
    EXPECT_EQ(calls("supplier_purchases"), 0);
    EXPECT_EQ(calls("restock_suggestions"), 0);
}

TEST_F(SuppliersProvidersTest, OfflineTheListFailsAndNothingIsKept) {
    addSupplier("Ana");
    // A first successful read, so that there is a list which could wrongly be given again once the
    // server fails.
    ASSERT_EQ(suppliers().size(), 1);
    goOfflineForSuppliers();
    container->invalidate(suppliersProvider);
    EXPECT_THROW(suppliers(), PostgrestException);
    EXPECT_THROW(restock(), PostgrestException);
}

TEST_F(SuppliersProvidersTest, TheRestockAdviceNamesWhatRunsLow) {
    const QString name = runLow(0, 2, 5, "kg");
    const QList<RestockSuggestion> rows = restock();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, name);
    // With 2 in stock and a minimum of 5, the advice is 8, more than the gap of 3.
    EXPECT_EQ(rows[0].suggestedQty, Decimal(8));
    EXPECT_EQ(rows[0].unit, QStringLiteral("kg"));
}

TEST_F(SuppliersProvidersTest, TheServerRefusesSellersEveryWriteAndThePurchases) {
    const QString ana = addSupplier("Ana");
    becomeRole("seller");
    // Even with receiving allowed, which opens the list to sellers, the calls below stay refused.
    letSellersReceive(true);
    SupplierRepository repository(*client);
    // True only for a PostgrestException that carries ADMIN_REQUIRED. A call that succeeds, or
    // fails with another message, gives false.
    const auto refusedAsSeller = [](auto task) {
        try {
            await(std::move(task));
        } catch (const PostgrestException& error) {
            return error.message().contains(QStringLiteral("ADMIN_REQUIRED"));
        }
        return false;
    };
    EXPECT_TRUE(refusedAsSeller(repository.save(business(), SupplierInput{{}, "Nuevo", {}, {}})));
    EXPECT_TRUE(refusedAsSeller(repository.addPayment(
        business(), SupplierPayment{QStringLiteral("p-1"), ana, Decimal(10), SupplierPayMethod::Cash, {}})));
    EXPECT_TRUE(refusedAsSeller(repository.remove(business(), ana)));
    EXPECT_TRUE(refusedAsSeller(repository.purchases(business(), ana)));
    // The refusals left no trace: no payment, no "Nuevo", and Ana still there.
    EXPECT_TRUE(payments().empty());
    EXPECT_EQ(backend.table(QStringLiteral("suppliers")).size(), 1u);
}

} // namespace
