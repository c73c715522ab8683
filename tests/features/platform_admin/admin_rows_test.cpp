/*
 * Checks how raw server rows become the text and actions of the administration pages, with no
 * backend or widgets involved. JSON rows go into functions such as reportCard() and
 * businessLine(), and the tests compare titles, subtitles and the parameters each offered action
 * would send. Tables of cases cover the moderation states, while single tests cover missing
 * values, which become a dash or are left out. Times are built from local time so that results do
 * not depend on the machine's zone.
 */
#include "features/platform_admin/data/admin_rows.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// The expected texts hold accents, dashes and curly quotes, so they are read explicitly as UTF-8.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The local time as the server writes it (UTC).
std::string serverTime(int day, int hour, int minute) {
    // This constructor takes the date and time as local. Turning them into UTC here and back in
    // the code under test cancels out, so 14:15 is shown as 14:15 in any zone.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute))
        .toUTC()
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

QStringList labels(const QList<AdminAction>& actions) {
    QStringList out;
    for (const AdminAction& action : actions)
        out << action.label;
    return out;
}

TEST(AdminTime, ShowsTheLocalTimeOrADash) {
    EXPECT_EQ(adminTime(Json(serverTime(18, 14, 15))), u("18/12/26 14:15"));
    // A null value and a text that is not a date both give the dash rather than an error or an
    // empty string.
    EXPECT_EQ(adminTime(Json()), u("—"));
    EXPECT_EQ(adminTime(Json("ayer")), u("—"));
}

// One row of the table: the JSON built by report() and the text and button labels expected from
// it. An empty `detail` means the card shows no quotation.
struct ReportCase {
    const char* name;
    Json row;
    QString place;
    QString reason;
    std::optional<QString> detail;
    QStringList actions;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure,
// instead of the raw bytes of the struct.
void PrintTo(const ReportCase& row, std::ostream* out) {
    *out << row.name;
}

class ReportCards : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCards, OfferWhatTheCatalogueStateAllows) {
    const ReportCase& c = GetParam();
    const ReportCard card = reportCard(c.row);
    EXPECT_EQ(card.title, u("Dulcería Mayra"));
    EXPECT_EQ(card.place, c.place);
    EXPECT_EQ(card.reason, c.reason);
    EXPECT_EQ(card.detail, c.detail);
    EXPECT_EQ(labels(card.actions), c.actions);
    // Whatever the button, the procedure and the report's id are the same; the buttons differ in
    // p_action, checked in a separate test below.
    for (const AdminAction& action : card.actions) {
        EXPECT_EQ(action.procedure, u("admin_resolve_report"));
        EXPECT_EQ(action.params["p_report"], "r-1");
        EXPECT_FALSE(action.noteRequired) << "a report's note is optional";
    }
}

// The default detail becomes a JSON null. Only the fields that vary between cases are parameters;
// the count of 3 open reports and the time stay fixed.
Json report(const char* state, const char* reason, Json detail = nullptr) {
    return Json{{"id", "r-1"},
                {"business_name", "Dulcería Mayra"},
                {"catalog_slug", "dulceria-mayra"},
                {"moderation_status", state},
                {"reports_for_business", 3},
                {"reason", reason},
                {"created_at", serverTime(18, 14, 15)},
                {"detail", detail}};
}

// The state "ok" offers hiding and "hidden" offers restoring, while discarding is offered in both.
// The first case quotes its detail; the null detail of the second and the empty one of the third
// both give none. The last argument names each test after its case, so names must be unique and
// free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(States, ReportCards,
                         ::testing::Values(ReportCase{"visible",
                                                      report("ok", "fraude", "No entrega"),
                                                      u("/c/dulceria-mayra · visible · 3 abiertas"),
                                                      u("Fraude o engaño · 18/12/26 14:15"),
                                                      u("“No entrega”"),
                                                      {u("Descartar"), u("Ocultar")}},
                                           ReportCase{"hidden",
                                                      report("hidden", "drogas"),
                                                      u("/c/dulceria-mayra · OCULTO · 3 abiertas"),
                                                      u("Drogas o sustancias ilegales · 18/12/26 14:15"),
                                                      std::nullopt,
                                                      {u("Descartar"), u("Restaurar")}},
                                           // A reason the table does not know reads as it came.
                                           ReportCase{"unknownReason",
                                                      report("ok", "spam", ""),
                                                      u("/c/dulceria-mayra · visible · 3 abiertas"),
                                                      u("spam · 18/12/26 14:15"),
                                                      std::nullopt,
                                                      {u("Descartar"), u("Ocultar")}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test may share the suite name: the table's tests run under "States/ReportCards", so the
// two do not mix fixtures.
TEST(ReportCards, SendTheActionOfEachButton) {
    const ReportCard card = reportCard(report("ok", "armas"));
    ASSERT_EQ(card.actions.size(), 2);
    // The order matters, since the buttons are found by position: discarding comes first, and the
    // second place changes with the catalogue's state.
    EXPECT_EQ(card.actions[0].params["p_action"], "dismiss");
    EXPECT_EQ(card.actions[0].dialogTitle, u("Descartar denuncia"));
    EXPECT_EQ(card.actions[1].params["p_action"], "hide");
    EXPECT_EQ(card.actions[1].dialogTitle, u("Ocultar catálogo"));
    EXPECT_EQ(card.actions[1].tone, AdminAction::Tone::Danger);
    // The same second button on a hidden catalogue sends the opposite action.
    EXPECT_EQ(reportCard(report("hidden", "armas")).actions[1].params["p_action"], "restore");
}

// One business row by its two deciding values, whether it is closed and its moderation state, with
// the expected title and action.
struct BusinessCase {
    const char* name;
    Json closedAt;
    const char* state;
    QString title;
    // The label of the row's action; empty for none.
    QString action;
    // Whether the action demands a note. It goes unchecked for a case without an action, because
    // the test returns before reaching it.
    bool required;
};

void PrintTo(const BusinessCase& row, std::ostream* out) {
    *out << row.name;
}

class BusinessLines : public ::testing::TestWithParam<BusinessCase> {};

TEST_P(BusinessLines, OfferHidingOnlyWhereItMeansSomething) {
    const BusinessCase& c = GetParam();
    const AdminLine line = businessLine(Json{{"id", "b-1"},
                                             {"name", "Bodega"},
                                             {"closed_at", c.closedAt},
                                             {"owner_email", "ana@example.com"},
                                             {"products", 12},
                                             {"sales", 340},
                                             {"members", 2},
                                             {"catalog_enabled", false},
                                             {"catalog_slug", nullptr},
                                             {"moderation_status", c.state}});
    EXPECT_EQ(line.title, c.title);
    EXPECT_EQ(line.subtitle, u("ana@example.com\n12 productos · 340 ventas · 2 personas"));
    // A row without an action is complete here; returning keeps the lines below from dereferencing
    // an empty optional.
    if (c.action.isEmpty()) {
        EXPECT_FALSE(line.action);
        return;
    }
    ASSERT_TRUE(line.action);
    EXPECT_EQ(line.action->label, c.action);
    EXPECT_EQ(line.action->noteRequired, c.required);
    // p_hidden is the state wanted, not the present one: "ok" sends true to hide, and "hidden"
    // sends false to restore.
    EXPECT_EQ(line.action->params,
              (Json{{"p_business", "b-1"}, {"p_hidden", std::string(c.state) != "hidden"}}));
}

// A closed business has nothing to hide, so "ok" gives no action, but one already hidden can still
// be restored. Hiding demands a note and restoring does not.
INSTANTIATE_TEST_SUITE_P(
    States, BusinessLines,
    ::testing::Values(BusinessCase{"open", nullptr, "ok", u("Bodega"), u("Ocultar catálogo"), true},
                      BusinessCase{"openHidden", nullptr, "hidden", u("Bodega"), u("Restaurar"), false},
                      BusinessCase{"closed", "2026-12-01T10:00:00Z", "ok", u("Bodega (cerrado)"), QString(),
                                   false},
                      BusinessCase{"closedHidden", "2026-12-01T10:00:00Z", "hidden", u("Bodega (cerrado)"),
                                   u("Restaurar"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BusinessLines, NameThePublishedCatalogueAndAMissingOwner) {
    // The keys owner_email and closed_at are absent here rather than null. The missing owner must
    // read as a dash and the missing closing date as open.
    const AdminLine line = businessLine(Json{{"id", "b-1"},
                                             {"name", "Bodega"},
                                             {"products", 0},
                                             {"sales", 0},
                                             {"members", 1},
                                             {"catalog_enabled", true},
                                             {"catalog_slug", "bodega"},
                                             {"moderation_status", "ok"}});
    // Counts of zero are written out, the plural word is fixed even for one person, and the
    // catalogue's path is added only when the catalogue is enabled, unlike in the table above.
    EXPECT_EQ(line.subtitle, u("—\n0 productos · 0 ventas · 1 personas · catálogo /c/bodega"));
    EXPECT_TRUE(line.action->iconOnly);
}

TEST(UserLines, SuspendingNeedsANoteAndReactivatingDoesNot) {
    const Json user{{"id", "u-7"},
                    {"email", "eva@example.com"},
                    {"created_at", serverTime(1, 9, 0)},
                    {"last_sign_in_at", nullptr},
                    {"businesses", 1},
                    {"suspended", false}};
    const AdminLine active = userLine(user);
    EXPECT_EQ(active.title, u("eva@example.com"));
    // The account has never signed in: the null time becomes a dash within the sentence instead of
    // dropping that part.
    EXPECT_EQ(active.subtitle, u("Alta 01/12/26 09:00 · último acceso — · 1 negocios"));
    EXPECT_EQ(active.action->label, u("Suspender"));
    EXPECT_TRUE(active.action->noteRequired);
    EXPECT_EQ(active.action->tone, AdminAction::Tone::Danger);
    EXPECT_EQ(active.action->params, (Json{{"p_user", "u-7"}, {"p_suspended", true}}));

    // A copy that differs in one field, so every difference checked below comes from the
    // suspension.
    Json suspendedUser = user;
    suspendedUser["suspended"] = true;
    const AdminLine suspended = userLine(suspendedUser);
    EXPECT_TRUE(suspended.subtitle.endsWith(u("\nSUSPENDIDA")));
    EXPECT_EQ(suspended.action->label, u("Reactivar"));
    EXPECT_EQ(suspended.action->dialogTitle, u("Reactivar cuenta"));
    EXPECT_FALSE(suspended.action->noteRequired);
    EXPECT_EQ(suspended.action->tone, AdminAction::Tone::Accent);
    // As with hiding, the parameter carries the state wanted: reactivating sends false.
    EXPECT_EQ(suspended.action->params["p_suspended"], false);
}

TEST(AuditLines, LeaveOutWhatIsMissing) {
    const std::string at = serverTime(18, 8, 5);
    // Without an actor the line names the system. The target has a type but a null id, and that is
    // enough to leave its whole line out, along with the missing note.
    const AdminLine system = auditLine(Json{{"action", "catalog.cleanup"},
                                            {"created_at", at},
                                            {"actor_email", nullptr},
                                            {"target_type", "system"},
                                            {"target_id", nullptr},
                                            {"note", nullptr}});
    EXPECT_EQ(system.title, u("catalog.cleanup"));
    EXPECT_EQ(system.subtitle, u("18/12/26 08:05 · sistema"));
    EXPECT_FALSE(system.action);
    const AdminLine full = auditLine(Json{{"action", "user.suspend"},
                                          {"created_at", at},
                                          {"actor_email", "ana@example.com"},
                                          {"target_type", "user"},
                                          {"target_id", "u-7"},
                                          {"note", "Spam"}});
    // With all values present the subtitle has three lines: time and actor, target type and id,
    // and the note in curly quotes.
    EXPECT_EQ(full.subtitle, u("18/12/26 08:05 · ana@example.com\nuser u-7\n“Spam”"));
}

TEST(OverviewSections, ShowFiguresAsSentAndWarnOnlyAboveZero) {
    // The figures mix numbers with one text, "17", since both forms must come through unchanged.
    const QList<OverviewSection> sections = overviewSections(Json{{"users", 1200},
                                                                  {"suspended", 3},
                                                                  {"businesses", 310},
                                                                  {"catalogs_active", 95},
                                                                  {"open_reports", 0},
                                                                  {"hidden", 1},
                                                                  {"sales_30d", 48211},
                                                                  {"orders_30d", "17"}});
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].header, u("Plataforma"));
    EXPECT_EQ(sections[0].figures[0], (OverviewFigure{u("Cuentas"), u("1200"), false}));
    // The third value of a figure is its warning mark. Zero open reports leave it off, while one
    // hidden catalogue sets it.
    EXPECT_EQ(sections[1].figures[0], (OverviewFigure{u("Denuncias abiertas"), u("0"), false}));
    EXPECT_EQ(sections[1].figures[1], (OverviewFigure{u("Catálogos ocultos"), u("1"), true}));
    // Written as the server sent them: no grouping, text as it came; a figure above 0 that is not a warning
    // stays plain.
    EXPECT_EQ(sections[2].figures[0], (OverviewFigure{u("Ventas completadas"), u("48211"), false}));
    EXPECT_EQ(sections[2].figures[1].value, u("17"));
    // An empty answer still produces the sections, with a dash where a figure is missing.
    EXPECT_EQ(overviewSections(Json::object())[0].figures[0].value, u("—"));
}

} // namespace
