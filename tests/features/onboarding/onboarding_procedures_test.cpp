/*
 * Checks the onboarding procedures that the test backend itself provides, since the screen tests
 * rely on their rules. Each test puts rows into the backend's tables, calls a procedure by name
 * through the real client, and looks at the answer, the refusal code or the tables afterwards. The
 * subjects are who may set a location, how an invitation is used up, and which parameters creation
 * accepts.
 */
#include "core/backend/backend_errors.h"
#include "onboarding_fixture.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class OnboardingProceduresTest : public OnboardingTest {
protected:
    // Waits for the answer and gives its JSON; a refusal leaves here as a PostgrestException,
    // which refusal() turns into its message.
    Json call(const char* name, Json params) {
        return await(client->rpc(QString::fromLatin1(name), params).future().task());
    }

    // The business code of a refused call; empty when it succeeded.
    QString refusal(const char* name, Json params) {
        // Only a PostgrestException is caught; any other exception escapes and fails the test, so
        // it cannot pass for a refusal.
        try {
            call(name, std::move(params));
        } catch (const PostgrestException& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(OnboardingProceduresTest, OnlyAnAdministratorSetsTheLocation) {
    const QString admin = joinBusiness("admin");
    // The same user now belongs to two businesses, "b-admin" and "b-seller", which shows that the
    // role is checked for each business and not for each user.
    const QString seller = joinBusiness("seller");
    struct Row {
        QString business;
        const char* province;
        const char* municipality;
        const char* code;
    };
    // The accepted row comes last and expects an empty code, which is what refusal() gives on
    // success. A business that does not exist is refused like one the user is not in.
    const std::vector<Row> rows = {
        {seller, "La Habana", "Playa", "ADMIN_REQUIRED"},
        {QStringLiteral("b-elsewhere"), "La Habana", "Playa", "NOT_A_MEMBER"},
        {admin, "La Habana", "", "INVALID_LOCATION"},
        {admin, "La Habana", "Playa", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(refusal("set_business_location", Json{{"p_business", sstr(row.business)},
                                                        {"p_province", row.province},
                                                        {"p_municipality", row.municipality}}),
                  QString::fromLatin1(row.code))
            << row.code;
    EXPECT_EQ(call("business_location", Json{{"p_business", sstr(admin)}}),
              (Json{{"province", "La Habana"}, {"municipality", "Playa"}}));
    // A seller may read the location though not set it, and the nulls show that the refused call
    // wrote nothing.
    EXPECT_EQ(call("business_location", Json{{"p_business", sstr(seller)}}),
              (Json{{"province", nullptr}, {"municipality", nullptr}}));
}

TEST_F(OnboardingProceduresTest, AnInvitationJoinsAsASellerOnce) {
    const QString business = QStringLiteral("b-shop");
    backend.table(QStringLiteral("businesses"))
        .push_back(
            Json{{"id", "b-shop"}, {"name", "Tienda"}, {"timezone", nullptr}, {"tz_rules", Json::array()}});
    // One code is valid for seven more days and the other ran out one second ago, both measured on
    // the test clock.
    addInvite(backend, business, QStringLiteral("ABCD-EFGH-JKLM"), clock.now().addDays(7));
    addInvite(backend, business, QStringLiteral("OLDC-ODEO-LDCO"), clock.now().addSecs(-1));

    // An unknown, an expired and an already used code are all refused with the same
    // INVITE_INVALID.
    EXPECT_EQ(refusal("redeem_invite", Json{{"p_code", "XXXXYYYYZZZZ"}, {"p_name", "Luis"}}),
              u("INVITE_INVALID"));
    EXPECT_EQ(refusal("redeem_invite", Json{{"p_code", "OLDCODEOLDCO"}, {"p_name", "Luis"}}),
              u("INVITE_INVALID"));
    // Stored in capitals with hyphens and sent in small letters, the code still matches; the call
    // after it sends the same code without hyphens and finds it used up.
    EXPECT_EQ(call("redeem_invite", Json{{"p_code", "abcd-efgh-jklm"}, {"p_name", "Luis"}}),
              (Json{{"business_id", "b-shop"}}));
    EXPECT_EQ(refusal("redeem_invite", Json{{"p_code", "ABCDEFGHJKLM"}, {"p_name", "Luis"}}),
              u("INVITE_INVALID"));

    const auto membership = settledMembership();
    ASSERT_TRUE(membership.hasValue() && membership.value().has_value());
    EXPECT_EQ(membership.value()->businessId(), business);
    EXPECT_FALSE(membership.value()->isAdmin());
}

TEST_F(OnboardingProceduresTest, CreationTakesTheNameAndTheLocationOnly) {
    const Json params{{"p_name", "Kiosko"}, {"p_province", "La Habana"}, {"p_municipality", "Playa"}};
    // Equal parameters make two different businesses: creation does not recognise a repeated
    // request, so a caller that sends again after a lost answer can end up with two.
    EXPECT_NE(call("create_business", params), call("create_business", params));
    EXPECT_EQ(backend.table(QStringLiteral("businesses")).size(), 2u);
    // The blanks around the name are not counted, so " K " is one letter long and too short.
    EXPECT_EQ(refusal("create_business",
                      Json{{"p_name", " K "}, {"p_province", "La Habana"}, {"p_municipality", "Playa"}}),
              u("INVALID_NAME"));

    Json extra = params;
    // PostgREST picks a function by its parameter names, so one undeclared name means that no
    // function matches, reported as PGRST202.
    extra["p_request_id"] = "r-1";
    try {
        call("create_business", extra);
        ADD_FAILURE() << "a parameter the function does not declare was accepted";
    } catch (const PostgrestException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("PGRST202"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("public.create_business(")))
            << e.message().toStdString();
    }
    // Still the two from the start: neither the short name nor the extra parameter left a row
    // behind.
    EXPECT_EQ(backend.table(QStringLiteral("businesses")).size(), 2u);
}
