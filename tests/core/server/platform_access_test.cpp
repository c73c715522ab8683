/*
 * Checks who may call the procedures that run the whole platform, and what some of them do. A
 * table pairs each procedure with a function that builds its parameters from the running fixture;
 * one test makes each call as three users who must be refused with the server unchanged, then as
 * Admin, who must succeed. Another test compares the table with the backend's own list, so a new
 * platform procedure fails the run until it has a row. The rest cover asking for one's own role,
 * the limits on suspending, and the effects of hiding a catalogue.
 */
#include "server_fixture.h"

#include "support/backend/platform_procedures.h"

#include <set>

namespace verallo::test {
namespace {

// A call only the platform's administrators may make, with parameters that succeed for them. The demo's
// owner runs the platform; the shop's seller, another shop's owner and a user of no shop do not.
struct PlatformCall {
    const char* procedure;
    // A function and not a ready value, because the table is built before a fixture exists: ids
    // such as strangerId are known only once the test has been set up.
    std::function<Json(ServerTest&)> params;
};

// at throws on an empty table or a missing column, so the demo data must hold at least one row in
// the table asked for.
std::string firstOf(TestBackend& backend, const char* table, const char* column) {
    return backend.table(QLatin1String(table)).at(0).at(column).get<std::string>();
}

const std::vector<PlatformCall>& platformCalls() {
    // Built on first use, so it does not depend on the order in which globals are initialized. The
    // parameterized suite and the completeness test share this one list.
    static const std::vector<PlatformCall> calls = {
        {"admin_overview", [](ServerTest&) { return Json::object(); }},
        {"admin_list_reports",
         [](ServerTest&) {
             return Json{{"p_status", "open"}};
         }},
        {"admin_resolve_report",
         [](ServerTest& t) {
             return Json{{"p_report", firstOf(t.backend, "catalog_reports", "id")},
                         {"p_action", "dismiss"},
                         {"p_note", ""}};
         }},
        {"admin_list_businesses",
         [](ServerTest&) {
             return Json{{"p_search", ""}};
         }},
        {"admin_set_business_moderation",
         [](ServerTest& t) {
             return Json{{"p_business", sstr(t.otherBusiness)}, {"p_hidden", true}, {"p_note", "Fraude"}};
         }},
        {"admin_list_users",
         [](ServerTest&) {
             return Json{{"p_search", "example"}};
         }},
        {"admin_set_user_suspended",
         [](ServerTest& t) {
             // The target has to be someone other than Admin, whose own id would be refused with
             // CANNOT_SUSPEND_SELF.
             return Json{{"p_user", sstr(t.strangerId)}, {"p_suspended", true}, {"p_note", "Spam"}};
         }},
        {"admin_list_audit",
         [](ServerTest&) {
             return Json{{"p_limit", 150}};
         }},
        {"admin_list_feedback",
         [](ServerTest&) {
             return Json{{"p_limit", 100}, {"p_offset", 0}};
         }},
        {"admin_stats",
         [](ServerTest&) {
             return Json{{"p_days", 30}};
         }},
    };
    return calls;
}

void PrintTo(const PlatformCall& call, std::ostream* out) {
    *out << call.procedure;
}

class PlatformCallTest : public ServerTest, public ::testing::WithParamInterface<PlatformCall> {};

TEST_P(PlatformCallTest, OnlyThePlatformsAdministratorsMakeIt) {
    const QString procedure = QLatin1String(GetParam().procedure);
    const Json given = GetParam().params(*this);
    // Taken after the parameters are built, so it covers the calls alone. One copy serves all
    // three refusals, as none of them may change anything.
    const Json before = state();
    // The refusals have to come before Admin's call, which may really change the server, for
    // instance by suspending the Stranger, and would spoil the comparison.
    for (Who who : {Seller, OtherAdmin, Stranger}) {
        SCOPED_TRACE(nameOf(who));
        const Answer answer = call(who, procedure, given);
        EXPECT_FALSE(answer.ok) << answer.body.dump();
        EXPECT_EQ(answer.message, QStringLiteral("PLATFORM_ADMIN_REQUIRED"));
        EXPECT_EQ(state(), before) << "a refused call changed the server";
    }
    // Success with the same parameters shows that the refusals above were about the caller and not
    // about the values sent.
    const Answer answer = call(Admin, procedure, given);
    EXPECT_TRUE(answer.ok) << qPrintable(answer.message);
}

INSTANTIATE_TEST_SUITE_P(EveryPlatformProcedure, PlatformCallTest, ::testing::ValuesIn(platformCalls()),
                         [](const ::testing::TestParamInfo<PlatformCall>& info) {
                             return std::string(info.param.procedure);
                         });

// A platform procedure without a row above would go untested.
TEST_F(ServerTest, EveryPlatformProcedureIsInTheTable) {
    std::set<std::string> listed;
    for (const PlatformCall& call : platformCalls())
        listed.insert(call.procedure);
    // Works in one direction: a platform procedure needs a row, but a row whose procedure has
    // another access level passes here and is left to the refusal test.
    for (const QString& name : backend.procedureNames())
        if (backend.procedureAccess(name) == Access::PlatformAdmin)
            EXPECT_TRUE(listed.count(sstr(name))) << sstr(name) << " has no row in platformCalls()";
}

TEST_F(ServerTest, EveryoneMayAskWhetherTheyRunThePlatform) {
    // The other users get a plain false as their answer, not the PLATFORM_ADMIN_REQUIRED that the
    // calls in the table give them.
    EXPECT_EQ(call(Admin, QStringLiteral("is_platform_admin"), Json::object()).body, Json(true));
    for (Who who : {Seller, OtherAdmin, Stranger})
        EXPECT_EQ(call(who, QStringLiteral("is_platform_admin"), Json::object()).body, Json(false))
            << nameOf(who);
}

TEST_F(ServerTest, APlatformAdministratorCannotSuspendThemselves) {
    const Answer answer = call(Admin, QStringLiteral("admin_set_user_suspended"),
                               Json{{"p_user", sstr(shop.userId)}, {"p_suspended", true}, {"p_note", "x"}});
    EXPECT_EQ(answer.message, QStringLiteral("CANNOT_SUSPEND_SELF"));
    // Aimed at a user who may be suspended, so the 301 characters of the note are what is refused
    // and not the target.
    const Answer longNote =
        call(Admin, QStringLiteral("admin_set_user_suspended"),
             Json{{"p_user", sstr(strangerId)}, {"p_suspended", true}, {"p_note", std::string(301, 'a')}});
    EXPECT_EQ(longNote.message, QStringLiteral("INVALID_NOTE"));
}

TEST_F(ServerTest, HidingACatalogueReachesItsOwnersScreenAndTheLog) {
    ASSERT_TRUE(call(Admin, QStringLiteral("admin_set_business_moderation"),
                     Json{{"p_business", sstr(otherBusiness)}, {"p_hidden", true}, {"p_note", "Fraude"}})
                    .ok);
    // Read through the other owner's own client, which shows that the status and the note reach
    // the shop concerned and not just the platform's lists.
    const std::vector<Json> rows = read(OtherAdmin, QStringLiteral("businesses"),
                                        QStringLiteral("id,moderation_status,moderation_note"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["moderation_status"], "hidden");
    EXPECT_EQ(rows[0]["moderation_note"], "Fraude");
    // With a limit of 1 the log must return its newest entry, the hiding done at the start of this
    // test.
    const Answer log = call(Admin, QStringLiteral("admin_list_audit"), Json{{"p_limit", 1}});
    ASSERT_EQ(log.body.size(), 1u);
    EXPECT_EQ(log.body[0]["action"], "catalog.hide");
    EXPECT_EQ(log.body[0]["actor_email"], "ana@example.com");
    // What the platform keeps is read through its procedures only.
    for (const char* table : {"platform_admins", "catalog_reports", "platform_audit", "usage_counters"})
        EXPECT_TRUE(read(Admin, QLatin1String(table)).empty()) << table;
}

} // namespace
} // namespace verallo::test
