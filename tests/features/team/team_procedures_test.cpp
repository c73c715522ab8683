/*
 * Calls the team procedures straight through the signed-in client, with no screen between, and
 * compares either the refusal code or the rows left in the backend's tables. Each test picks its
 * caller by signing in; without that step the caller is Ana, the shop's owner. A shared helper
 * turns a call into one string, so accepted and refused calls are checked in the same way. Later
 * expectations build on earlier calls of the same test, so the order of the calls matters.
 */
#include "core/backend/backend_errors.h"
#include "team_fixture.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class TeamProceduresTest : public TeamTest {
protected:
    // The business code of the server's refusal of `procedure` with `params`; empty when it was taken.
    QString refusal(const char* procedure, const Json& params) {
        // Only a refusal by the server becomes a return value. Another kind of exception leaves
        // this helper and fails the test, so a broken connection cannot pass for an expected code.
        try {
            await(client->rpc(QLatin1String(procedure), params));
            return {};
        } catch (const PostgrestException& e) {
            // PostgREST reports PGRST202 when no function fits the name and argument names, and
            // its message is then prose, so the code itself is returned. The shop's own refusals
            // carry their code, such as ADMIN_REQUIRED, as the message.
            return e.code() == QStringLiteral("PGRST202") ? QStringLiteral("PGRST202") : e.message();
        }
    }
    Json business() const { return sstr(shop.businessId); }
    // One call of each team procedure, as the app sends them.
    std::vector<std::pair<const char*, Json>> everyCall() const {
        // The values are acceptable for an administrator, so a refusal of these calls comes from
        // who is calling or from the parameter names a test changes.
        return {
            {"create_invite",
             Json{{"p_business", business()}, {"p_days", 7}, {"p_permissions", {{"discount", false}}}}},
            {"risk_alerts", Json{{"p_business", business()}}},
            {"set_member_active",
             Json{{"p_business", business()}, {"p_user", sstr(sellerId)}, {"p_active", false}}},
            {"set_member_name",
             Json{{"p_business", business()}, {"p_user", sstr(sellerId)}, {"p_name", "Luis"}}},
            {"set_sellers_can_receive", Json{{"p_business", business()}, {"p_enabled", true}}},
            {"set_share_products", Json{{"p_business", business()}, {"p_enabled", true}}},
        };
    }
};

} // namespace

TEST_F(TeamProceduresTest, OnlyTheShopsAdministratorsMayCallThem) {
    // Luis belongs to the shop but does not administer it, which gives a different code from that
    // of the newcomer below, who belongs to no shop.
    signInAs(kSellerEmail);
    for (const auto& [procedure, params] : everyCall())
        EXPECT_EQ(refusal(procedure, params), u("ADMIN_REQUIRED")) << procedure;
    signInNewcomer();
    for (const auto& [procedure, params] : everyCall())
        EXPECT_EQ(refusal(procedure, params), u("NOT_A_MEMBER")) << procedure;
    // Nothing of it happened.
    EXPECT_TRUE(backend.table(QStringLiteral("business_invites")).empty());
    for (const Json& row : backend.table(QStringLiteral("businesses")))
        EXPECT_FALSE(row["settings"].contains("share_products"));
    // A row without the column counts as active. The list above asks to pause Luis, so a call that
    // got through would leave an explicit false here.
    for (const Json& member : backend.table(QStringLiteral("business_members")))
        EXPECT_TRUE(member.value("is_active", true));
}

TEST_F(TeamProceduresTest, AnotherSetOfParametersIsAFunctionTheServerHasNot) {
    for (auto [procedure, params] : everyCall()) {
        // One surplus name is enough to miss the function, although the other parameters are
        // right. The call after the loop shows the same for a missing one, p_permissions.
        params["p_extra"] = 1;
        EXPECT_EQ(refusal(procedure, params), u("PGRST202")) << procedure;
    }
    EXPECT_EQ(refusal("create_invite", Json{{"p_business", business()}, {"p_days", 7}}), u("PGRST202"));
}

TEST_F(TeamProceduresTest, InvitationsAreCheckedAndLimited) {
    // The days are passed as Json rather than as a number so that the text "7" can be sent too.
    const auto invite = [&](Json days, Json permissions) {
        return refusal("create_invite",
                       Json{{"p_business", business()}, {"p_days", days}, {"p_permissions", permissions}});
    };
    EXPECT_EQ(invite(0, {{"discount", true}}), u("INVALID_DAYS"));
    EXPECT_EQ(invite(31, {{"discount", true}}), u("INVALID_DAYS"));
    EXPECT_EQ(invite("7", {{"discount", true}}), u("INVALID_DAYS"));
    EXPECT_EQ(invite(7, {{"discount", "yes"}}), u("INVALID_PERMISSIONS"));
    EXPECT_EQ(invite(7, {{"refund", true}}), u("INVALID_PERMISSIONS"));
    // The five refused attempts above take up no places: twenty invitations still succeed after
    // them, and the twenty-first is refused.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(invite(7, {{"discount", false}}), QString()) << i;
    EXPECT_EQ(invite(7, {{"discount", false}}), u("TOO_MANY_INVITES"));
    // Expired invitations no longer count.
    clock.advance(std::chrono::hours(24 * 7 + 1));
    // The clock stood still while the twenty were made, so they expire together: seven days are
    // 168 hours and it moved 169.
    EXPECT_EQ(invite(7, {{"discount", false}}), QString());
}

TEST_F(TeamProceduresTest, MembersAreNamedAndPausedButNeverOneself) {
    const auto member = [&](const char* procedure, const QString& user, Json value) {
        Json params{{"p_business", business()}, {"p_user", sstr(user)}};
        // The two procedures name their value differently, and the wrong name would give PGRST202
        // instead of the code under test.
        params[std::string(procedure) == "set_member_name" ? "p_name" : "p_active"] = value;
        return refusal(procedure, params);
    };
    EXPECT_EQ(member("set_member_active", shop.userId, false), u("CANNOT_CHANGE_SELF"));
    EXPECT_EQ(member("set_member_active", QStringLiteral("someone-else"), false), u("MEMBER_NOT_FOUND"));
    EXPECT_EQ(member("set_member_active", sellerId, "no"), u("INVALID_VALUE"));
    EXPECT_EQ(member("set_member_name", sellerId, "   "), u("INVALID_NAME"));
    EXPECT_EQ(member("set_member_name", sellerId, sstr(QString(61, u'a'))), u("INVALID_NAME"));
    // Owners may rename themselves although they cannot pause themselves. The outer spaces are
    // there for the check of the stored name below.
    EXPECT_EQ(member("set_member_name", shop.userId, " Ana María "), QString());
    EXPECT_EQ(member("set_member_active", sellerId, false), QString());

    for (const Json& profile : backend.table(QStringLiteral("profiles")))
        if (profile["id"] == sstr(shop.userId))
            EXPECT_EQ(profile["full_name"], "Ana María");
    // A paused seller is a member no more until resumed.
    signInAs(kSellerEmail);
    EXPECT_EQ(membership(), std::nullopt);
}

TEST_F(TeamProceduresTest, RiskAlertsAreTheShopsOwnInTheServersOrder) {
    addRiskAlert(backend, shop.businessId, "cash", "high", u("Luis"), u("Faltó dinero"), u("Dos cierres"));
    addRiskAlert(backend, QStringLiteral("other-shop"), "waste", "warn", u("Eva"), u("Mermas"), u("Muchas"));
    addRiskAlert(backend, shop.businessId, "returns", "warn", u("Luis"), u("Anulaciones"), u("Cinco"));
    const Json alerts = await(client->rpc(QStringLiteral("risk_alerts"), Json{{"p_business", business()}}));
    // Three alerts were added and the one of the other shop is left out. The size is asserted
    // first because the lines below index into the result.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], (Json{{"kind", "cash"},
                               {"severity", "high"},
                               {"name", "Luis"},
                               {"title", "Faltó dinero"},
                               {"detail", "Dos cierres"}}));
    EXPECT_EQ(alerts[1]["kind"], "returns");
}
