/*
 * Follows customers from the fake backend through the providers to the list and picker flows. The
 * providers keep what they have read, so a test that changes data or goes offline invalidates the
 * provider or refreshes the flow before looking again. The book is also stored in the local
 * database and can serve offline, while a customer's sales are not. The flows load on their own,
 * so tests let the loop settle until the expected content appears.
 */
#include "../customers_fixture.h"

#include "core/backend/backend_errors.h"
#include "features/parties/data/customer_picker_flow.h"
#include "features/parties/data/customers_list_flow.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::seconds kDay{86400};

class CustomersProvidersTest : public CustomersTest {
protected:
    // Gives what the provider holds, reading only when there is nothing current. A failed read is
    // thrown out of the await, which the offline test relies on.
    QList<Customer> book() { return await(container->readFuture(customersProvider).task()); }
    QStringList names(const QList<Customer>& customers) {
        QStringList list;
        for (const Customer& customer : customers)
            list << customer.name();
        return list;
    }
};

TEST_F(CustomersProvidersTest, TheBookCarriesWhatTheServerComputedAndKeepsItsOrder) {
    const QString marta = addCustomer("Marta", "+53 5 234 5678", 1000);
    addCustomer("Ana");
    addSale(marta, 3 * kDay, 700);
    addSale(marta, 1 * kDay, "450.5");
    // The last argument marks a sale that is not pending. It adds 200 to what was bought but
    // nothing to the debt, and although it is the oldest it must not set the age.
    addSale(marta, 5 * kDay, 200, nullptr, true);

    const QList<Customer> customers = book();
    // The server's order is kept; sorting by name would put Ana first.
    ASSERT_EQ(names(customers), (QStringList{"Marta", "Ana"}));
    const Customer& first = customers.front();
    // 700 + 450.5 is owed, and with the settled 200 the total bought is 1350.5. The age is 3 days,
    // from the oldest sale still pending, and 1150.5 is over the limit of 1000.
    EXPECT_EQ(first.owed(), Decimal::parse("1150.5"));
    EXPECT_EQ(first.owedCount(), 2);
    EXPECT_EQ(first.daysOwed(clock.now()), 3);
    EXPECT_EQ(first.totalBought(), Decimal::parse("1350.5"));
    EXPECT_TRUE(first.overLimit());
    EXPECT_EQ(first.phone(), QStringLiteral("+53 5 234 5678"));
    EXPECT_EQ(backend.requests().back().json().dump(), R"({"p_business":")" + sstr(business()) + R"("})");
}

TEST_F(CustomersProvidersTest, OfflineTheLastBookReadServesAndWithoutOneTheReadFails) {
    addCustomer("Marta");
    ASSERT_EQ(book().size(), 1);
    // A successful read leaves a copy in the database, under a key that carries the business id so
    // that two businesses do not share a book.
    EXPECT_TRUE(await(db->getValue(QStringLiteral("cache:customers:") + business())).has_value());

    goOfflineForCustomers();
    // Makes the provider read again. Otherwise the names could come from the value it already
    // holds and would say nothing about the stored copy.
    container->invalidate(customersProvider);
    EXPECT_EQ(names(book()), QStringList{"Marta"});

    // With the copy gone there is nothing to fall back on, and the backend's own error comes
    // through instead of an empty book.
    await(db->clearCaches());
    container->invalidate(customersProvider);
    EXPECT_THROW(book(), PostgrestException);
}

TEST_F(CustomersProvidersTest, ACustomersSalesAreReadOnlineNewestFirst) {
    const QString marta = addCustomer("Marta");
    const QString old = addSale(marta, 4 * kDay, 300);
    const QString fresh = addSale(marta, 1 * kDay, 200, nullptr, true);
    // A sale without a customer must stay out of Marta's list, which is why two are expected and
    // not three.
    addSale(std::nullopt, 1 * kDay, 999);
    const QList<CustomerSale> sales = await(container->readFuture(customerSalesProvider(marta)).task());
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].id, fresh);
    EXPECT_FALSE(sales[0].pending);
    EXPECT_EQ(sales[1].id, old);
    EXPECT_TRUE(sales[1].pending);
    EXPECT_EQ(sales[1].total, Decimal(300));

    goOfflineForCustomers();
    // The sales were read successfully a moment ago, yet the new read throws: no stored copy
    // stands in for them as it does for the book.
    container->invalidate(customerSalesProvider(marta));
    EXPECT_THROW(await(container->readFuture(customerSalesProvider(marta)).task()), PostgrestException);
}

TEST_F(CustomersProvidersTest, TheListFlowSearchesButTotalsEveryone) {
    addSale(addCustomer("José Álvarez", "5 111 2222"), kDay, 300);
    addSale(addCustomer("Marta", "+53 5 234 5678"), kDay, 200);
    addCustomer("Ana");
    CustomersListFlow flow(*container);
    ASSERT_TRUE(settleUntil([&] { return flow.content() == CustomersListFlow::Content::List; }));
    EXPECT_TRUE(flow.isAdmin());
    EXPECT_EQ(flow.totalOwed(), Decimal(500));

    flow.setSearch(QStringLiteral(" jose "));
    // The search is kept trimmed, so the text quoted in the no-match message has no stray blanks
    // either.
    EXPECT_EQ(flow.search(), QStringLiteral("jose"));
    EXPECT_EQ(names(flow.visible()), QStringList{"José Álvarez"});
    // Still 300 + 200 while José alone is visible; the total is taken over the whole book and not
    // over the filtered rows.
    EXPECT_EQ(flow.totalOwed(), Decimal(500));
    flow.setSearch(QStringLiteral("234"));
    EXPECT_EQ(names(flow.visible()), QStringList{"Marta"});
    flow.setSearch(QStringLiteral("Pedro"));
    EXPECT_EQ(flow.noMatch(), QStringLiteral("Sin resultados para \"Pedro\""));
}

// A bad answer: a customer listed twice and one whose debt came as null. Each is counted once, and the total
// says it leaves one out instead of showing a sum that passes for the whole.
TEST_F(CustomersProvidersTest, TheTotalCountsEachCustomerOnceAndSaysWhatItCannotCount) {
    addSale(addCustomer("José"), kDay, 300);
    addSale(addCustomer("Marta"), kDay, 200);
    const QString unknown = addCustomer("Ana");
    CustomersListFlow flow(*container);
    ASSERT_TRUE(settleUntil([&] { return flow.content() == CustomersListFlow::Content::List; }));
    ASSERT_EQ(flow.totalOwed(), Decimal(500));
    EXPECT_FALSE(flow.totalIncomplete());

    // Starts from a real answer and spoils two things in it, so the remaining fields stay as the
    // backend writes them.
    Json answer = await(CustomerRepository(*client).list(business()));
    // The answer now has four rows for three customers. The repeated one must be dropped both from
    // the sum and from the visible rows.
    answer.push_back(answer[0]);
    for (Json& row : answer)
        if (row["id"] == sstr(unknown))
            row["owed_cup"] = nullptr;
    backend.addFault("POST", rpcPath(QStringLiteral("list_customers")), Fault::answer(200, answer, 1));
    flow.refresh();
    // Waits for the flag and not for the content, which is already List from the first read and
    // would let the test go on with the old answer.
    ASSERT_TRUE(settleUntil([&] { return flow.totalIncomplete(); }));
    // Ana owed nothing before, so the sum is the same with her debt unknown. The flag is what
    // tells the two states apart.
    EXPECT_EQ(flow.totalOwed(), Decimal(500));
    EXPECT_EQ(flow.visible().size(), 3);
    EXPECT_TRUE(flow.showsTotal());
}

TEST_F(CustomersProvidersTest, TheListFlowTellsAnEmptyBookAndAFailureApart) {
    CustomersListFlow flow(*container);
    ASSERT_TRUE(settleUntil([&] { return flow.content() == CustomersListFlow::Content::Empty; }));
    EXPECT_FALSE(flow.showsTotal());
    EXPECT_EQ(flow.emptyText(), QStringLiteral("Aún no tienes clientes guardados.\nGuarda a quien te compra "
                                               "seguido para anotar lo que te debe."));
    // The flow built above is kept, so it must notice the change of role by itself and switch its
    // advice from saving a customer to asking the administrator.
    becomeRole("seller");
    EXPECT_TRUE(settleUntil([&] { return !flow.isAdmin(); }));
    EXPECT_EQ(flow.emptyText(),
              QStringLiteral("Aún no hay clientes guardados.\nPídele al administrador que lo "
                             "agregue."));

    goOfflineForCustomers();
    // The stored book has to go as well. Left in place, it would serve the refresh as an empty
    // list, and the content would be Empty rather than Error.
    await(db->clearCaches());
    flow.refresh();
    EXPECT_TRUE(settleUntil([&] { return flow.content() == CustomersListFlow::Content::Error; }));
}

TEST_F(CustomersProvidersTest, ThePickerOffersWhatTheRoleAndTheSaleAllow) {
    const QString marta = addCustomer("Marta");
    addSale(marta, kDay, "1250.5");
    addCustomer("Ana");
    membership();
    {
        // The picker lives in its own block so that it is gone before the role and the table
        // change below.
        CustomerPickerFlow picker(*container, marta);
        ASSERT_TRUE(settleUntil([&] { return picker.content() == CustomerPickerFlow::Content::List; }));
        EXPECT_TRUE(picker.canCreate());
        // Removal is offered because the sale already has a customer. The seller's picker further
        // down starts with none and does not offer it.
        EXPECT_TRUE(picker.offersRemoval());
        ASSERT_EQ(picker.visible().size(), 2);
        EXPECT_TRUE(picker.isCurrent(picker.visible()[0]));
        EXPECT_FALSE(picker.isCurrent(picker.visible()[1]));
        EXPECT_EQ(CustomerPickerFlow::owedText(picker.visible()[0]), QStringLiteral("Debe 1.250,50 CUP"));
        // Ana owes nothing, so there is no text at all rather than a debt of zero.
        EXPECT_FALSE(CustomerPickerFlow::owedText(picker.visible()[1]).has_value());
        picker.setSearch(QStringLiteral("pedro "));
        // A search without matches also counts as Empty, even with customers in the book. The text
        // tells it from an empty book.
        EXPECT_EQ(picker.content(), CustomerPickerFlow::Content::Empty);
        EXPECT_EQ(picker.emptyText(), QStringLiteral("Sin resultados para \"pedro\""));
    }
    becomeRole("seller");
    backend.table(QStringLiteral("customers")) = Json::array();
    // The table was emptied behind the provider's back, so without this the second picker could
    // still be given Marta and Ana.
    container->invalidate(customersProvider);
    CustomerPickerFlow seller(*container, std::nullopt);
    ASSERT_TRUE(settleUntil([&] { return seller.content() == CustomerPickerFlow::Content::Empty; }))
        << int(seller.content()) << " " << container->read(customersProvider).errorText().toStdString();
    EXPECT_FALSE(seller.canCreate());
    EXPECT_FALSE(seller.offersRemoval());
    EXPECT_EQ(seller.emptyText(),
              QStringLiteral("Aún no hay clientes.\nPídele al administrador que lo agregue."));
}

} // namespace
