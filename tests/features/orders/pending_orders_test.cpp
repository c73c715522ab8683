/*
 * Checks the provider that counts a business's pending orders: what it asks the server, who gets a
 * count, and what a failed read gives. Each test first joins business b-1 with a role, then calls
 * count(), which watches the provider until it settles and stops watching on return. The number of
 * reads logged by the backend shows whether the answer came from a request or without one.
 */
#include "core/providers/providers_fixture.h"
#include "features/orders/data/orders_providers.h"
#include "support/backend/business_rows.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class PendingOrdersTest : public ProvidersTest {
protected:
    void SetUp() override {
        ProvidersTest::SetUp();
        signIn();
        // Twelve rows match, and two more differ in one respect each: o-done in its status, o-far
        // in its business. Losing either filter would give 13, and losing both 14, so a result of
        // 12 proves both.
        Json orders = Json::array();
        for (int i = 0; i < 12; ++i)
            orders.push_back(
                Json{{"id", "o-" + std::to_string(i)}, {"business_id", "b-1"}, {"status", "pending"}});
        orders.push_back(Json{{"id", "o-done"}, {"business_id", "b-1"}, {"status", "confirmed"}});
        orders.push_back(Json{{"id", "o-far"}, {"business_id", "b-2"}, {"status", "pending"}});
        backend.setTable(QStringLiteral("catalog_orders"), orders);
    }

    void join(const char* role) { seedMembership(backend, QStringLiteral("b-1"), userId, role); }

    // The count once the membership and the read have answered, watched the way a screen watches it.
    int count() {
        auto watching = container->listen(pendingOrdersCountProvider, [](const AsyncValue<int>&) {});
        EXPECT_TRUE(runUntil([&] {
            container->flush();
            // The membership is waited for as well, so that a count settled before the role is
            // known is not taken for the final one.
            return !container->read(membershipProvider).isLoading() &&
                   !container->read(pendingOrdersCountProvider).isLoading();
        }));
        // Having no value gives -1, which keeps it apart from a real count of 0.
        return container->read(pendingOrdersCountProvider).valueOrNull().value_or(-1);
    }

    int reads() const {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"));
    }
};

TEST_F(PendingOrdersTest, AdministratorCountsThePendingOrdersOfTheBusiness) {
    join("admin");
    EXPECT_EQ(count(), 12);
    ASSERT_EQ(reads(), 1);
    const auto read =
        std::find_if(backend.requests().begin(), backend.requests().end(), [](const LoggedRequest& r) {
            return r.path == QStringLiteral("/rest/v1/catalog_orders");
        });
    ASSERT_NE(read, backend.requests().end());
    const LoggedRequest& request = *read;
    EXPECT_TRUE(request.query.contains(QStringLiteral("select=id"))) << request.query.toStdString();
    EXPECT_TRUE(request.query.contains(QStringLiteral("business_id=eq.b-1")));
    EXPECT_TRUE(request.query.contains(QStringLiteral("status=eq.pending")));
}

TEST_F(PendingOrdersTest, SellerCountsNothingWithoutAsking) {
    join("seller");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(reads(), 0);
}

TEST_F(PendingOrdersTest, AFailedReadCountsNothing) {
    join("admin");
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/catalog_orders"), Fault::answer(500));
    // The failure must surface as a value of 0; a provider left without a value would give -1
    // here.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(reads(), 1);
}

TEST_F(PendingOrdersTest, DroppedWhenNothingWatchesIt) {
    join("admin");
    EXPECT_EQ(count(), 12);
    container->flush();
    EXPECT_FALSE(container->contains(pendingOrdersCountProvider));
    // Removes o-0, a pending order. A count still held from before would say 12, so 11 together
    // with a second read proves that the provider was built anew.
    backend.table(QStringLiteral("catalog_orders")).erase(0);
    EXPECT_EQ(count(), 11);
    EXPECT_EQ(reads(), 2);
}

} // namespace
