/*
 * Drives membershipProvider through the sources it draws on: the backend's answer, the copy kept
 * per user in the local database, and the zone that business time runs in. The tests steer it with
 * backend tables, injected faults, the test clock and sign-ins. They then read the outcome either
 * through settledMembership, which waits for the running build to end, or through
 * reloadMembership, which forces a new one. A successful load stores the copy, so tests about the
 * fallback load once before they break the connection. The last test takes the parsing of the
 * stored map by itself.
 */
#include "core/backend/backend_errors.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/providers/providers_fixture.h"
#include "core/time/business_time.h"
#include "support/backend/demo_shop.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The zone is a Json and not a string so that a caller can pass null for a business without one.
Json business(const std::string& id, const std::string& name, Json timezone) {
    return Json{{"id", id}, {"name", name}, {"timezone", std::move(timezone)}, {"tz_rules", Json::array()}};
}

// The creation time stays plain text, so a test can give rows different UTC offsets and see how
// they are ordered.
Json member(const std::string& businessId, const QString& userId, const std::string& role,
            const std::string& createdAt, bool active = true) {
    return Json{{"business_id", businessId},
                {"user_id", sstr(userId)},
                {"role", role},
                {"is_active", active},
                {"created_at", createdAt}};
}

// The two users differ in business, role and zone, and one business has no zone at all, so a
// membership that reached the wrong user shows in whichever field a test compares.
class MembershipTest : public ProvidersTest {
protected:
    static inline const QString kOtherEmail = QStringLiteral("beto@example.com");
    QString otherUserId;

    void SetUp() override {
        ProvidersTest::SetUp();
        // The new user's id is needed for the membership rows below, so the user is added before
        // the tables are filled.
        otherUserId = backend.addUser(kOtherEmail, kPassword);
        backend.setTable(QStringLiteral("businesses"),
                         Json::array({business("b-ana", "Ferretería Ana", "Europe/Madrid"),
                                      business("b-beto", "Kiosko Beto", nullptr)}));
        backend.setTable(QStringLiteral("business_members"),
                         Json::array({member("b-ana", userId, "admin", "2026-01-05T10:00:00Z"),
                                      member("b-beto", otherUserId, "vendedor", "2026-02-01T10:00:00Z")}));
    }

    // Both users share one password, so the address alone picks the user.
    void signInAs(const QString& email) { await(client->auth().signInWithPassword(email, kPassword)); }

    // The membership once no build is running any more.
    AsyncValue<std::optional<Membership>> settledMembership() {
        // An EXPECT and not an ASSERT, because a fatal assertion returns nothing and so cannot
        // stand in a function with a result.
        EXPECT_TRUE(runUntil([&] { return !container->read(membershipProvider).isLoading(); }));
        return container->read(membershipProvider);
    }

    // The fault covers reads of the membership table alone, so a session opened before it stays as
    // it is.
    void goOffline() {
        backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                         Fault::dropped());
    }
};

} // namespace

TEST_F(MembershipTest, LoadsAfterSignInAndIsClearedOnSignOut) {
    backend.setTable(QStringLiteral("business_members"), Json::array());
    const DemoShop shop =
        seedDemoShop(backend, QStringLiteral("demo@example.com"), QStringLiteral("demo-pass"));
    // The handle lives until the end of the test, which keeps the provider watched while the user
    // changes.
    auto listening = container->listen(membershipProvider, [](const auto&) {});
    // Signed out counts as a loaded value that is empty, neither an error nor an endless wait.
    EXPECT_EQ(container->read(membershipProvider).value(), std::nullopt);

    await(client->auth().signInWithPassword(shop.email, shop.password));
    const auto loaded = settledMembership();
    ASSERT_TRUE(loaded.hasValue());
    // There are two layers to unwrap: the outer one says that the build succeeded, the inner one
    // that the user has a business.
    ASSERT_TRUE(loaded.value().has_value());
    const Membership& membership = *loaded.value();
    EXPECT_EQ(membership.businessId(), shop.businessId);
    EXPECT_EQ(membership.name(), QStringLiteral("Bodega La Esquina"));
    EXPECT_TRUE(membership.isAdmin());
    EXPECT_EQ(membership.timeZone(), QStringLiteral("America/Havana"));
    // The key contains the user's id, which is what keeps the copies of two users on one device
    // apart.
    const auto stored = await(db().getValue(kv::membership(shop.userId).name()));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(Json::parse(sstr(*stored))["business_id"], sstr(shop.businessId));
    // One sign-in costs one request, and the filter on active rows travels in its query.
    EXPECT_EQ(backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                            QStringLiteral("is_active=eq.true")),
              1);

    await(client->auth().signOut());
    const auto afterSignOut = settledMembership();
    EXPECT_FALSE(afterSignOut.hasError());
    EXPECT_EQ(afterSignOut.value(), std::nullopt);
}

TEST_F(MembershipTest, OfflineStartUsesTheStoredCopyAndInstallsItsZone) {
    signInAs(kEmail);
    // This online load must come first: it writes the copy that the second container reads.
    ASSERT_EQ(reloadMembership()->timeZone(), QStringLiteral("Europe/Madrid"));

    // The next run: nothing in memory, the server out of reach.
    closeContainer();
    // Without the reset, the Madrid zone left by the first load would satisfy the last check even
    // if the copy installed nothing.
    resetBusinessTime();
    goOffline();
    // The new container gets the same client, still signed in, and the same database path.
    container = newContainer();
    const auto membership = await(container->readFuture(membershipProvider).task());
    ASSERT_TRUE(membership.has_value());
    EXPECT_EQ(membership->businessId(), QStringLiteral("b-ana"));
    EXPECT_EQ(membership->name(), QStringLiteral("Ferretería Ana"));
    EXPECT_EQ(businessZone(), QStringLiteral("Europe/Madrid"));
}

TEST_F(MembershipTest, WithoutACopyTheConnectionErrorFailsIt) {
    // Nothing asks for the membership before the connection goes, so there is no copy to fall back
    // on.
    signInAs(kEmail);
    goOffline();
    EXPECT_THROW(reloadMembership(), TransportException);
    EXPECT_TRUE(container->read(membershipProvider).hasError());
}

TEST_F(MembershipTest, ACopyAnswersWhenTheServerTakesLongerThanTenSeconds) {
    signInAs(kEmail);
    reloadMembership();
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"), Fault::hanging());
    // The first load has already made a request, so the wait below compares with this count
    // instead of zero.
    const int before = backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"));

    container->invalidate(membershipProvider);
    auto future = container->readFuture(membershipProvider);
    // The request has to be on its way before the clock moves; otherwise the time could pass
    // before the limit started to run.
    ASSERT_TRUE(runUntil([&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members")) > before;
    }));
    // One millisecond short of the limit: 9999 passes without an answer, and the 1 added below
    // makes the full 10000.
    clock.advance(Millis(9999));
    spinEvents();
    EXPECT_FALSE(future.isReady());
    clock.advance(Millis(1));
    ASSERT_TRUE(runUntil([&] { return future.isReady(); }));
    EXPECT_EQ(future.result()->businessId(), QStringLiteral("b-ana"));
}

// Refused credentials must reach the caller, because answering from the copy would make a lost
// session look like a working one. Other failures fall back on the copy. A 401 with an empty body
// is enough for a refusal, while the 406, 500 and 503 rows are not.
TEST_F(MembershipTest, ARefusedSignInIsNeverHiddenBehindTheCopy) {
    struct Row {
        const char* what;
        int status;
        Json body;
        bool raised;
    };
    const Row rows[] = {
        {"expired token", 401, Json{{"code", "PGRST301"}, {"message", "JWT expired"}}, true},
        {"bare 401", 401, Json::object(), true},
        {"invalid authorization", 403, Json{{"code", "28000"}, {"message", "role denied"}}, true},
        {"PGRST116 is not about credentials", 406, Json{{"code", "PGRST116"}, {"message", "no rows"}}, false},
        {"server down", 503, Json::object(), false},
        {"database error", 500, Json{{"code", "XX000"}, {"message", "internal"}}, false},
    };
    signInAs(kEmail);
    // Stores a copy, so the rows that raise do so although an answer was at hand.
    reloadMembership();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts without the previous row's fault, so its own status decides the outcome.
        backend.clearFaults();
        backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                         Fault::answer(row.status, row.body));
        if (row.raised) {
            EXPECT_THROW(reloadMembership(), PostgrestException);
        } else {
            // The three refusals run before these rows, so finding b-ana here also shows that a
            // refusal leaves the copy in place.
            const auto membership = reloadMembership();
            ASSERT_TRUE(membership.has_value());
            EXPECT_EQ(membership->businessId(), QStringLiteral("b-ana"));
        }
    }
}

TEST_F(MembershipTest, AUserNeverSeesAnotherUsersCopy) {
    // Watched as the application's router watches it.
    auto listening = container->listen(membershipProvider, [](const auto&) {});
    signInAs(kEmail);
    ASSERT_EQ(reloadMembership()->businessId(), QStringLiteral("b-ana"));
    await(client->auth().signOut());

    // A 503 falls back on a copy where there is one, so an error for the second user means that
    // the first user's copy was not taken.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"), Fault::answer(503));
    signInAs(kOtherEmail);
    const auto failed = settledMembership();
    EXPECT_TRUE(failed.hasError());
    // An error state can still carry an earlier value; if this one does, it has to be the empty
    // membership.
    EXPECT_FALSE(failed.hasValue() && failed.valueOrNull()->has_value());

    backend.clearFaults();
    const auto own = reloadMembership();
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->businessId(), QStringLiteral("b-beto"));
    EXPECT_FALSE(own->isAdmin());
    EXPECT_EQ(own->timeZone(), QStringLiteral("America/Havana"));
    // The previous user's business zone does not linger for a business without one.
    EXPECT_EQ(businessZone(), QStringLiteral("America/Havana"));
}

// The last three member rows are older than both candidates, so dropping any one of the filters
// (readable business, active, own user) would change the winner.
TEST_F(MembershipTest, TheOldestReadableActiveMembershipWinsAcrossUtcOffsets) {
    backend.setTable(QStringLiteral("businesses"), Json::array({business("b-east", "Este", "Asia/Karachi"),
                                                                business("b-west", "Oeste", "UTC")}));
    backend.setTable(QStringLiteral("business_members"),
                     Json::array({
                         // 06:00Z: earlier as text, later as an instant.
                         member("b-west", userId, "vendedor", "2026-03-01T06:00:00Z"),
                         // 05:00Z.
                         member("b-east", userId, "admin", "2026-03-01T10:00:00+05:00"),
                         member("b-gone", userId, "admin", "2026-01-01T00:00:00Z"), // business not readable
                         member("b-west", userId, "admin", "2025-01-01T00:00:00Z", false), // no longer active
                         member("b-west", otherUserId, "admin", "2024-01-01T00:00:00Z"),   // somebody else
                     }));
    signInAs(kEmail);
    const auto membership = reloadMembership();
    ASSERT_TRUE(membership.has_value());
    EXPECT_EQ(membership->businessId(), QStringLiteral("b-east"));
    EXPECT_EQ(membership->timeZone(), QStringLiteral("Asia/Karachi"));

    // With the unreadable membership alone left, the answer is an empty result, not an error and
    // not the stored b-east.
    backend.setTable(QStringLiteral("business_members"),
                     Json::array({member("b-gone", userId, "admin", "2026-01-01T00:00:00Z")}));
    EXPECT_EQ(reloadMembership(), std::nullopt);
    // A user without a readable membership leaves the copy of the last one alone.
    EXPECT_TRUE(await(db().getValue(kv::membership(userId).name())).has_value());
}

TEST_F(MembershipTest, AnAnswerForAUserWhoLeftMeanwhileChangesNothing) {
    auto listening = container->listen(membershipProvider, [](const auto&) {});
    // Held for 5 seconds of the test clock, which is below the 10 second limit, so the answer
    // arrives late but is not given up.
    backend.addFault(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members"),
                     Fault::delayed(5000));
    signInAs(kEmail);
    // The sign-out must come after the request has left, or there would be no late answer to test.
    ASSERT_TRUE(runUntil([&] {
        return backend.count(QStringLiteral("GET"), QStringLiteral("/rest/v1/business_members")) == 1;
    }));
    await(client->auth().signOut());
    // Compares the whole state, so a build that is still loading does not pass for the signed-out
    // one.
    ASSERT_TRUE(runUntil([&] {
        return container->read(membershipProvider) ==
               AsyncValue<std::optional<Membership>>::data(std::nullopt);
    }));

    clock.advance(Millis(5000));
    // The late answer still reaches the user's own copy...
    ASSERT_TRUE(runUntil([&] { return await(db().getValue(kv::membership(userId).name())).has_value(); }));
    // Gives a wrong update time to arrive before the checks that nothing changed.
    spinEvents();
    // ...but neither the membership nor the business clock of whoever uses the application now.
    EXPECT_EQ(container->read(membershipProvider).value(), std::nullopt);
    EXPECT_EQ(businessZone(), QStringLiteral("America/Havana"));
}

TEST_F(MembershipTest, AFreshAnswerStandsWhenItsCopyCannotBeSaved) {
    signInAs(kEmail);
    auto database = container->read(databaseProvider);
    // Closes the database while the provider still hands it out, so the backend answers but the
    // copy cannot be written.
    await(database->close());
    const auto membership = reloadMembership();
    ASSERT_TRUE(membership.has_value());
    EXPECT_EQ(membership->businessId(), QStringLiteral("b-ana"));
}

TEST(MembershipJson, ReadsTheStoredMap) {
    // Parsing sets the zone of the whole process, as the businessZone checks below show, hence the
    // guard.
    BusinessTimeGuard guard;
    const Json full{{"business_id", "b1"},
                    {"name", "Tienda"},
                    {"role", "admin"},
                    {"timezone", "America/Mexico_City"},
                    {"tz_rules", Json::array()}};
    EXPECT_EQ(Membership::fromJson(full),
              Membership(QStringLiteral("America/Mexico_City"), QStringLiteral("b1"),
                         QStringLiteral("Tienda"), QStringLiteral("admin")));
    EXPECT_EQ(businessZone(), QStringLiteral("America/Mexico_City"));

    // A null zone is allowed and becomes America/Havana, which is also installed in place of the
    // Mexican one set above.
    Json noZone = full;
    noZone["timezone"] = nullptr;
    noZone["role"] = "vendedor";
    const Membership seller = Membership::fromJson(noZone);
    EXPECT_EQ(seller.timeZone(), QStringLiteral("America/Havana"));
    EXPECT_FALSE(seller.isAdmin());
    EXPECT_EQ(businessZone(), QStringLiteral("America/Havana"));

    // Null and absent are treated alike for the fields a membership cannot do without.
    for (const char* key : {"business_id", "name", "role"}) {
        SCOPED_TRACE(key);
        Json broken = full;
        broken[key] = nullptr;
        EXPECT_THROW(Membership::fromJson(broken), FormatException);
        broken.erase(key);
        EXPECT_THROW(Membership::fromJson(broken), FormatException);
    }
    // A zone may be missing, but one of the wrong type is refused and does not turn into the
    // default.
    Json badZone = full;
    badZone["timezone"] = 5;
    EXPECT_THROW(Membership::parse(badZone), FormatException);
}
