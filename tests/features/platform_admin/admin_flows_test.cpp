/*
 * Tests the flows behind the platform administration pages without their widgets: lists with
 * search and actions, the summary, and usage figures by period. Overlapping requests are staged by
 * delaying one answer, letting a later request finish, and then advancing the test clock until the
 * delayed one arrives. Actions ask for a note through a NoteAsker, which the fixture answers at
 * once, with a cancellation, or only when a promise is completed. Throughout, a failed read must
 * keep the data already shown.
 */
#include "platform_fixture.h"

#include "features/platform_admin/ui/admin_flows.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class AdminFlowsTest : public PlatformTest {
protected:
    static NoteAsker answering(std::optional<QString> note) {
        // The note is captured by value because the returned asker outlives this call. A nullopt
        // note plays the user cancelling the dialog.
        return [note](QString, bool) { return give(note); };
    }
    static QCoro::Task<std::optional<QString>> give(std::optional<QString> note) { co_return note; }
    // Stays suspended until the promise behind the future is completed, which holds an action in
    // the middle of its question.
    static QCoro::Task<std::optional<QString>> later(SharedFuture<std::optional<QString>> note) {
        co_return co_await note;
    }

    QStringList emails(const AdminListFlow& flow) {
        QStringList out;
        // Before the first read the flow has no rows; that counts as an empty list here.
        for (const Json& row : flow.rows().value_or(std::vector<Json>{}))
            out << qstr(row["email"].get<std::string>());
        return out;
    }
    AdminAction suspend(const QString& userId) {
        return AdminAction{u("Suspender"), u("admin_set_user_suspended"),
                           Json{{"p_user", sstr(userId)}, {"p_suspended", true}}, u("Suspender cuenta"),
                           true};
    }
};

TEST_F(AdminFlowsTest, TheSearchIsSentTrimmedAndTheFirstReadSendsNone) {
    AdminListFlow flow(*container, AdminListFlow::users(), true);
    await(flow.reload());
    EXPECT_EQ(lastParams("admin_list_users"), (Json{{"p_search", ""}}));
    EXPECT_EQ(emails(flow).size(), 3);
    await(flow.submitSearch(u("  mayra ")));
    EXPECT_EQ(lastParams("admin_list_users"), (Json{{"p_search", "mayra"}}));
    EXPECT_EQ(emails(flow), QStringList{u("mayra@example.com")});
}

TEST_F(AdminFlowsTest, AnOlderReloadThatAnswersLastDoesNotWin) {
    AdminListFlow flow(*container, AdminListFlow::users(), true);
    await(flow.reload());
    // The first of two reloads is slow; meanwhile a search narrows the list.
    backend.addFault(u("POST"), rpcPath(u("admin_list_users")), Fault::delayed(5000, 1));
    auto slow = SharedFuture<void>::start(flow.reload());
    await(flow.submitSearch(u("mayra")));
    ASSERT_EQ(emails(flow), QStringList{u("mayra@example.com")});
    // Six seconds pass the five-second delay, so the old answer is released; the wait below makes
    // sure it has been handled before the list is checked.
    clock.advance(std::chrono::seconds(6));
    ASSERT_TRUE(runUntil([&] { return slow.isReady(); }));
    EXPECT_EQ(emails(flow), QStringList{u("mayra@example.com")}) << "the stale answer was dropped";
}

TEST_F(AdminFlowsTest, AFailedReadShowsItsTextAndKeepsTheRows) {
    AdminListFlow flow(*container, AdminListFlow::businesses(), true);
    await(flow.reload());
    ASSERT_TRUE(flow.rows());
    refuse("admin_list_businesses", "PLATFORM_ADMIN_REQUIRED", 403);
    await(flow.reload());
    // The server's error code is turned into a sentence for the user.
    EXPECT_EQ(flow.error(), u("Esto solo lo puede hacer el equipo de Verallo."));
    EXPECT_EQ(flow.rows()->size(), 2u);
    backend.clearFaults();
    await(flow.reload());
    EXPECT_FALSE(flow.error());
}

TEST_F(AdminFlowsTest, ADoublePressSendsOneAction) {
    AdminListFlow flow(*container, AdminListFlow::users(), true);
    await(flow.reload());
    Promise<std::optional<QString>> note;
    int asked = 0;
    // The lambda refers to `asked` and `note` in this scope, so both must live until the two runs
    // have finished.
    const NoteAsker ask = [&](QString, bool) {
        ++asked;
        return later(note.future());
    };
    auto first = SharedFuture<void>::start(flow.run(suspend(mayraId), ask));
    // The first run is still waiting for its note, so this one must return without asking or
    // sending anything.
    auto second = SharedFuture<void>::start(flow.run(suspend(mayraId), ask));
    EXPECT_TRUE(flow.isBusy());
    EXPECT_EQ(asked, 1) << "the second press asks nothing";
    note.complete(u("Spam"));
    ASSERT_TRUE(runUntil([&] { return first.isReady() && second.isReady(); }));
    EXPECT_EQ(calls("admin_set_user_suspended"), 1);
    EXPECT_EQ(lastParams("admin_set_user_suspended"),
              (Json{{"p_user", sstr(mayraId)}, {"p_suspended", true}, {"p_note", "Spam"}}));
    EXPECT_FALSE(flow.isBusy());
    // The list was read again and shows the new state.
    bool suspended = false;
    for (const Json& row : *flow.rows())
        suspended = suspended || (row["id"] == sstr(mayraId) && row["suspended"] == true);
    EXPECT_TRUE(suspended);
}

TEST_F(AdminFlowsTest, ACancelledNoteSendsNothingAndAFailureLeavesTheList) {
    AdminListFlow flow(*container, AdminListFlow::users(), true);
    await(flow.reload());
    await(flow.run(suspend(mayraId), answering(std::nullopt)));
    EXPECT_EQ(calls("admin_set_user_suspended"), 0);
    EXPECT_FALSE(flow.isBusy());

    QStringList failures;
    QObject::connect(&flow, &AdminListFlow::actionFailed, [&](const QString& text) { failures << text; });
    // The count so far is the baseline: a refused action must not add another read of the list.
    const int reads = calls("admin_list_users");
    // Oneself: the server refuses.
    await(flow.run(suspend(shop.userId), answering(u("x"))));
    EXPECT_EQ(failures, QStringList{u("No puedes pausar tu propia cuenta.")});
    EXPECT_EQ(calls("admin_list_users"), reads) << "a failed action reads nothing again";
    EXPECT_FALSE(flow.isBusy());
}

TEST_F(AdminFlowsTest, TheSummaryIsReadOncePerVisitAndAgainAfterAFailure) {
    AdminOverviewFlow flow(*container);
    refuse("admin_overview", "boom", 500);
    flow.ensureLoaded();
    ASSERT_TRUE(runUntil([&] { return flow.error().has_value(); }));
    backend.clearFaults();
    flow.ensureLoaded();
    ASSERT_TRUE(runUntil([&] { return flow.overview().has_value(); }));
    // The summary is already held, so these two calls must do nothing. Pumping events afterwards
    // gives a surplus request the chance to show up in the count.
    flow.ensureLoaded();
    flow.ensureLoaded();
    QCoreApplication::processEvents();
    // One failed read and one that worked.
    EXPECT_EQ(calls("admin_overview"), 2);
    EXPECT_EQ(lastParams("admin_overview"), Json::object());
    EXPECT_EQ((*flow.overview())["businesses"], 2);
}

TEST_F(AdminFlowsTest, OnlyTheLastPeriodChosenIsShown) {
    StatsFlow flow(*container);
    countUsage(backend, u("app:open"), clock.now().toUTC().date().toString(Qt::ISODate), 5);
    backend.addFault(u("POST"), rpcPath(u("admin_stats")), Fault::delayed(5000, 1));
    // The seven-day request takes the delay and answers after the ninety-day one, so showing it
    // would undo the later choice.
    auto seven = SharedFuture<void>::start(flow.setPeriod(7));
    await(flow.setPeriod(90));
    clock.advance(std::chrono::seconds(6));
    ASSERT_TRUE(runUntil([&] { return seven.isReady(); }));
    ASSERT_TRUE(flow.stats());
    EXPECT_EQ(flow.stats()->days, 90);
    EXPECT_FALSE(flow.isLoading());

    // A failure keeps the figures it had.
    refuse("admin_stats", "boom", 500);
    await(flow.load());
    EXPECT_TRUE(flow.error());
    EXPECT_EQ(flow.stats()->days, 90);
    EXPECT_EQ(flow.stats()->totals.at(u("app:open")), 5);
}

} // namespace
