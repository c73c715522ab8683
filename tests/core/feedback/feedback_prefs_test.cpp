/*
 * Runs FeedbackPrefsController against a real database and compares its published state, the
 * process-wide switches in Feedback and the stored values. A new controller shows the defaults at
 * once and loads in the background; settle() queues one more read behind that load and so waits
 * for it. Keys end in the user's id, or have no suffix while nobody is signed in. The tests cover
 * the moments when these sources can disagree: a choice or a change of user during loading, and a
 * store that cannot be read.
 */
#include "core/database/db_fixture.h"
#include "core/feedback/feedback.h"
#include "core/feedback/feedback_prefs.h"
#include "core/providers.h"
#include "core/state/state.h"
#include "support/recording_sound_channel.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

using namespace verallo;

namespace verallo::test {
namespace {

class FeedbackPrefsTest : public DatabaseTest {
protected:
    void store(const std::map<QString, QString>& values) {
        for (const auto& [key, value] : values)
            await(db().setValue(key, value));
    }
    // Lets every load already started finish: the store answers in order.
    void settle() { await(db().getValue(QStringLiteral("settle"))); }

    // Each test gets a new fixture and with it new fakes, so call counts do not carry over.
    ScopedFeedbackFakes fakes;
};

TEST_F(FeedbackPrefsTest, EachUserReadsTheirOwnSwitches) {
    struct Row {
        const char* name;
        std::map<QString, QString> stored;
        std::optional<QString> user;
        FeedbackPrefs expected;
    };
    const std::vector<Row> rows = {
        {"nothing stored", {}, "u1", {true, true}},
        {"sound off for this user", {{"feedback_sound_u1", "0"}}, "u1", {true, false}},
        {"another user keeps the default", {{"feedback_sound_u1", "0"}}, "u2", {true, true}},
        {"bare keys while nobody is signed in",
         {{"feedback_haptics", "0"}, {"feedback_sound_u1", "0"}},
         std::nullopt,
         {false, true}},
        {"bare keys do not reach a user", {{"feedback_haptics", "0"}}, "u1", {true, true}},
        {"only \"0\" is off",
         {{"feedback_haptics_u1", "1"}, {"feedback_sound_u1", "no"}},
         "u1",
         {true, true}},
        {"empty text is on", {{"feedback_haptics_u1", ""}, {"feedback_sound_u1", "0"}}, "u1", {true, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one database. Without the wipe, a sound value of "0" for u1 would spill
        // into later rows that expect the default.
        await(db().wipeAll());
        store(row.stored);
        // Starts from the opposite of the expected result, so a load that never touches the
        // switches cannot pass. Expecting {true, false} begins with {false, true}.
        Feedback::setSwitches(!row.expected.haptics, !row.expected.sound);
        FeedbackPrefsController controller(&db(), row.user);
        EXPECT_EQ(controller.state(), FeedbackPrefs{}) << "defaults at once";
        EXPECT_NE(Feedback::hapticsOn(), row.expected.haptics) << "building leaves the process switches";
        settle();
        EXPECT_EQ(controller.state(), row.expected);
        EXPECT_EQ(Feedback::hapticsOn(), row.expected.haptics);
        EXPECT_EQ(Feedback::soundOn(), row.expected.sound);
    }
}

TEST_F(FeedbackPrefsTest, LoadingPreparesTheSoundEngine) {
    FeedbackPrefsController controller(&db(), QStringLiteral("u1"));
    settle();
    EXPECT_EQ(fakes.channel->prepareCalls, 1);
    EXPECT_TRUE(Feedback::isEngineReady());
}

TEST_F(FeedbackPrefsTest, AChoiceMadeWhileLoadingWinsOverTheStoredValues) {
    store({{"feedback_sound_u1", "0"}});
    // The second pass also meets the haptics "0" written by the first, so its load would yield
    // {false, false}; choosing sound on must still leave {true, true}.
    for (const bool viaSound : {false, true}) {
        SCOPED_TRACE(viaSound ? "setSound" : "setHaptics");
        FeedbackPrefsController controller(&db(), QStringLiteral("u1"));
        // Nothing is awaited since the controller was built, so its load is still pending when the
        // choice is made.
        auto set = viaSound ? controller.setSound(true) : controller.setHaptics(false);
        const FeedbackPrefs chosen = viaSound ? FeedbackPrefs{true, true} : FeedbackPrefs{false, true};
        EXPECT_EQ(controller.state(), chosen) << "published at once";
        EXPECT_EQ(Feedback::hapticsOn(), chosen.haptics);
        EXPECT_EQ(Feedback::soundOn(), chosen.sound);
        await(std::move(set));
        settle();
        EXPECT_EQ(controller.state(), chosen);
        EXPECT_EQ(Feedback::soundOn(), chosen.sound);
    }
    // Still "0" although the second pass published haptics as on: setSound writes its own key and
    // leaves the other one alone.
    EXPECT_EQ(await(db().getValue("feedback_haptics_u1")), "0");
    EXPECT_EQ(await(db().getValue("feedback_sound_u1")), "1");
}

TEST_F(FeedbackPrefsTest, SwitchesAreStoredUnderTheUsersKeys) {
    FeedbackPrefsController controller(&db(), std::nullopt);
    settle();
    await(controller.setSound(false));
    // Sound was switched off while nobody was signed in; that choice must not follow into u7's
    // session.
    controller.setUser(QStringLiteral("u7"));
    settle();
    EXPECT_EQ(controller.state(), FeedbackPrefs{}) << "u7 has nothing stored";
    await(controller.setHaptics(false));
    EXPECT_EQ(await(db().getValue("feedback_sound")), "0");
    EXPECT_EQ(await(db().getValue("feedback_haptics_u7")), "0");
    EXPECT_EQ(await(db().getValue("feedback_haptics")), std::nullopt);
}

TEST_F(FeedbackPrefsTest, ALoadForThePreviousUserIsDiscarded) {
    // The two users differ in both switches, {true, false} against {false, true}, so a published
    // value shows whose data it came from.
    store({{"feedback_sound_u1", "0"}, {"feedback_haptics_u2", "0"}});
    ProviderContainer container({feedbackPrefsProvider.overrideWith(
        [this](Ref&) { return std::make_unique<FeedbackPrefsController>(&db(), QStringLiteral("u1")); })});
    std::vector<FeedbackPrefs> published;
    auto heard = container.listen(feedbackPrefsProvider,
                                  [&](const FeedbackPrefs& next) { published.push_back(next); });
    // Changes the user before u1's load has been waited for, so that its answer arrives too late
    // to count.
    container.notifier(feedbackPrefsProvider).setUser(QStringLiteral("u2"));
    settle();
    EXPECT_EQ(container.read(feedbackPrefsProvider), (FeedbackPrefs{false, true}));
    for (const auto& prefs : published)
        EXPECT_NE(prefs, (FeedbackPrefs{true, false})) << "u1's switches were published after the change";
    EXPECT_TRUE(Feedback::soundOn());
    EXPECT_FALSE(Feedback::hapticsOn());
}

TEST_F(FeedbackPrefsTest, AnUnreadableStoreLeavesTheDefaults) {
    // Closing before the controller is built makes its first read fail.
    await(db().close());
    // Off is the opposite of the defaults, so the last check can tell that a failed load leaves
    // the switches as they were.
    Feedback::setSwitches(false, false);
    FeedbackPrefsController controller(&db(), QStringLiteral("u1"));
    EXPECT_THROW(settle(), StateError); // answered in order, after the load's failed read
    EXPECT_EQ(controller.state(), FeedbackPrefs{});
    EXPECT_FALSE(Feedback::soundOn());
}

TEST_F(FeedbackPrefsTest, TheProviderFollowsTheSignedInUser) {
    store({{"feedback_sound_u1", "0"}, {"feedback_haptics_u2", "0"}});
    // The empty deleter keeps the shared pointer from deleting a database that the fixture will
    // destroy itself.
    std::shared_ptr<AppDatabase> shared(&db(), [](AppDatabase*) {}); // the fixture owns it
    ProviderContainer container({databaseProvider.overrideWithValue(shared),
                                 currentUserIdProvider.overrideWithValue(QStringLiteral("u1"))});
    // Listening builds the controller and so starts the load that settle() waits for.
    auto heard = container.listen(feedbackPrefsProvider, [](const FeedbackPrefs&) {});
    settle();
    EXPECT_EQ(container.read(feedbackPrefsProvider), (FeedbackPrefs{true, false}));
    EXPECT_FALSE(Feedback::soundOn());
}

} // namespace
} // namespace verallo::test
