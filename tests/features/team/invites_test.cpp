/*
 * Tests the invitation calls below the user interface: creating a code, looking one up, redeeming
 * it, and redeeming at sign-in a code kept in local storage. SetUp puts one open invitation into
 * the backend, and the tests add used, expired or unknown ones beside it. Calls expected to fail
 * go through run(), which catches the outcome in a future, and failsWith(), which checks the type
 * of the error. Storage, the backend's tables and its call counts show what each attempt left
 * behind.
 */
#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "features/team/data/invite_codes.h"
#include "features/team/data/invites.h"
#include "team_fixture.h"

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

class InvitesTest : public TeamTest {
protected:
    // Already in normalised form, so it can be compared directly with what is sent and stored.
    static inline const QString kCode = QStringLiteral("K7Q2M9ZX4T1B");

    void SetUp() override {
        TeamTest::SetUp();
        addInvite(backend, shop.businessId, kCode, clock.now().addDays(7));
    }

    // What `task` gives, or its error, once it ends; the fake clock moves on by `after` first.
    template <typename T> SharedFuture<T> run(QCoro::Task<T> task, Millis after = Millis(0)) {
        // The task starts before the clock moves. The other way round, its time limit would begin
        // after the jump and a hung call would not end.
        SharedFuture<T> future = SharedFuture<T>::start(std::move(task));
        if (after.count())
            clock.advance(after);
        EXPECT_TRUE(runUntil([&] { return future.isReady(); }));
        return future;
    }
    // result() throws the stored error again, and its type decides. Success and errors of another
    // type both give false. E comes first because it has to be written out, while T is deduced
    // from the future.
    template <typename E, typename T> static bool failsWith(const SharedFuture<T>& future) {
        try {
            future.result();
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    // Returns a pointer into the backend's table, so it should be used before the table changes;
    // null when no row has the code.
    const Json* inviteRow(const QString& code) {
        for (const Json& row : backend.table(QStringLiteral("business_invites")))
            if (row["code"] == sstr(code))
                return &row;
        return nullptr;
    }
};

} // namespace

TEST_F(InvitesTest, ACreatedInvitationIsATwelveCharacterCodeForSevenDaysWithTheDiscountChoice) {
    for (const bool discount : {false, true}) {
        const QString code = await(createInvite(*client, shop.businessId, discount));
        EXPECT_TRUE(isInviteCode(code)) << code.toStdString();
        EXPECT_EQ(normalizeInviteCode(code), code);
        // Exactly what the server's function takes.
        EXPECT_EQ(lastParams("create_invite"), (Json{{"p_business", sstr(shop.businessId)},
                                                     {"p_days", 7},
                                                     {"p_permissions", {{"discount", discount}}}}));
        const Json* row = inviteRow(code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((*row)["permissions"], (Json{{"discount", discount}}));
        // Equality to the millisecond relies on the fake clock standing still between the creation
        // and this check.
        EXPECT_EQ(QDateTime::fromString(qstr((*row)["expires_at"].get<std::string>()), Qt::ISODateWithMs),
                  clock.now().addDays(7));
    }
}

TEST_F(InvitesTest, InvitationCallsGiveUpAfterFifteenSeconds) {
    for (const char* procedure : {"create_invite", "invite_info", "redeem_invite"})
        hang(procedure);
    auto redeemer = std::make_shared<InviteRedeemer>(*client);
    const auto create = run(createInvite(*client, shop.businessId, false), 15s);
    EXPECT_TRUE(failsWith<TimeoutException>(create));
    backend.clearLog();
    const auto lookUp = run(inviteName(*client, kCode), 15s);
    EXPECT_TRUE(failsWith<TimeoutException>(lookUp));
    backend.clearLog();
    // redeem() hands out a shared future, and task() turns it into the kind of task that run()
    // takes.
    const auto redeem = run(redeemer->redeem(kCode, u("Luis")).task(), 15s);
    EXPECT_TRUE(failsWith<TimeoutException>(redeem));
}

TEST_F(InvitesTest, ALookUpGivesTheBusinessOfAnOpenInvitationOnly) {
    // Two invitations that exist but are closed, one by having a user and one by having expired a
    // second ago. NEVERISSUED1 below has no row at all. The lookup answers nullopt for all three
    // alike.
    addInvite(backend, shop.businessId, QStringLiteral("USEDUSEDUSED"), clock.now().addDays(3));
    backend.table(QStringLiteral("business_invites")).back()["used_by"] = "someone";
    addInvite(backend, shop.businessId, QStringLiteral("OLDOLDOLDOLD"), clock.now().addSecs(-1));
    struct Row {
        const char* typed;
        std::optional<QString> name;
    };
    const Row rows[] = {
        {"k7q2-m9zx-4t1b", kShopName},  {"K7Q2 M9ZX 4T1B", kShopName},  {"NEVERISSUED1", std::nullopt},
        {"USEDUSEDUSED", std::nullopt}, {"OLDOLDOLDOLD", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(await(inviteName(*client, u(row.typed))), row.name) << row.typed;
        EXPECT_EQ(lastParams("invite_info"), (Json{{"p_code", sstr(normalizeInviteCode(u(row.typed)))}}));
    }
}

TEST_F(InvitesTest, ALookUpAnswerThatIsNeitherANameNorNullIsAFailure) {
    // These answers arrive with status 200 but in the wrong shape. Null already means that there
    // is no open invitation, so an object, a number or a list has to be an error and not pass for
    // an invalid code. Faults are cleared each time so that the previous answer is not served
    // again.
    for (const Json& answer : {Json{{"name", "Bodega"}}, Json(42), Json::array({"Bodega"})}) {
        backend.clearFaults();
        backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("invite_info")),
                         Fault::answer(200, answer));
        EXPECT_TRUE(failsWith<FormatException>(run(inviteName(*client, kCode)))) << answer.dump();
    }
}

TEST_F(InvitesTest, OneRedemptionOfACodeAtATimeAndNoneOnceRedeemed) {
    signInNewcomer();
    auto redeemer = std::make_shared<InviteRedeemer>(*client);
    SharedFuture<void> first = redeemer->redeem(kCode, u("Marta"));
    // Asked while the first is still running, the second call gets the same future. Its own name
    // is dropped: the single request carries Marta.
    SharedFuture<void> second = redeemer->redeem(kCode, u("Marta Díaz"));
    EXPECT_TRUE(first.sameAs(second));
    EXPECT_TRUE(redeemer->inFlight(kCode));
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(first.hasError());
    // The redeemer remembers a code that succeeded, so a later call is ready at once and sends
    // nothing.
    const SharedFuture<void> again = redeemer->redeem(kCode, u("Marta"));
    EXPECT_TRUE(again.isReady());
    EXPECT_FALSE(again.hasError());
    EXPECT_EQ(calls("redeem_invite"), 1);
    EXPECT_EQ(lastParams("redeem_invite"), (Json{{"p_code", sstr(kCode)}, {"p_name", "Marta"}}));
}

TEST_F(InvitesTest, AKeptCodeIsRedeemedAtSignInAndKeptOnlyWhileItMayStillServe) {
    struct Row {
        const char* what;
        const char* code;
        std::function<void()> fault;
        const char* codeAfter;
        const char* nameAfter;
        bool member;
    };
    // Success clears both the code and the name. An unknown code is dropped but the name stays. A
    // 502 tells nothing about the code, so both are kept for another try. The first row uses up
    // the invitation that the third names again, which does no harm because the third is answered
    // by its fault.
    const std::vector<Row> rows = {
        {"redeemed", "k7q2-m9zx-4t1b", [] {}, "", "", true},
        {"unknown", "NEVERISSUED1", [] {}, "", "Marta", false},
        {"offline", "K7Q2M9ZX4T1B", [&] { refuse("redeem_invite", "bad gateway", 502); }, "K7Q2M9ZX4T1B",
         "Marta", false},
    };
    int account = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        backend.clearFaults();
        // A new account for each row: the first one becomes a member, and the later rows expect a
        // user who is not.
        signInNewcomer(QStringLiteral("nueva%1@example.com").arg(++account));
        store(kv::pendingInvite, u(row.code));
        store(kv::pendingInviteName, u("Marta"));
        row.fault();
        await(redeemPendingInvite(*container));
        EXPECT_EQ(stored(kv::pendingInvite), u(row.codeAfter));
        EXPECT_EQ(stored(kv::pendingInviteName), u(row.nameAfter));
        const std::optional<Membership> joined = membership();
        EXPECT_EQ(joined.has_value(), row.member);
        if (joined) {
            EXPECT_EQ(joined->name(), kShopName);
            EXPECT_FALSE(joined->isAdmin());
        }
    }
}

TEST_F(InvitesTest, AKeptCodeThatTimesOutStaysForTheNextSignIn) {
    signInNewcomer();
    store(kv::pendingInvite, kCode);
    store(kv::pendingInviteName, u("Marta"));
    hang("redeem_invite");
    const auto redeemed = SharedFuture<void>::start(redeemPendingInvite(*container));
    ASSERT_TRUE(waitFor([&] { return calls("redeem_invite") == 1; }));
    clock.advance(15s);
    ASSERT_TRUE(runUntil([&] { return redeemed.isReady(); }));
    // The timeout is not passed on: the task ends normally, and the kept code and name show that
    // the redemption is still to be done.
    EXPECT_FALSE(redeemed.hasError());
    EXPECT_EQ(stored(kv::pendingInvite), kCode);
    EXPECT_EQ(stored(kv::pendingInviteName), u("Marta"));
}

TEST_F(InvitesTest, NothingIsRedeemedWithoutACodeOrWithoutAUser) {
    signInNewcomer();
    store(kv::pendingInvite, QString());
    await(redeemPendingInvite(*container));
    await(client->auth().signOut());
    store(kv::pendingInvite, kCode);
    // The sign-out reaches the provider with a delay. Without this wait the second attempt could
    // still find a user and test the wrong case.
    ASSERT_TRUE(waitFor([&] { return !container->read(currentUserIdProvider); }));
    await(redeemPendingInvite(*container));
    EXPECT_EQ(calls("redeem_invite"), 0);
    EXPECT_EQ(stored(kv::pendingInvite), kCode);
}
