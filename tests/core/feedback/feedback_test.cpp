/*
 * Fires the static Feedback cues against fake sound and haptic channels and checks what each
 * channel records. Tests move time by hand with clock.advance, so gaps and pauses are exact to the
 * millisecond. One fixture enters the foreground and preloads the engine before the test body
 * runs; a second leaves the engine unprepared so that its start can be watched; the closing test
 * installs no channels at all. Switches, hook, counts and lifecycle state are reached through
 * static calls, so tests set or clear them before relying on them.
 */
#include "core/feedback/feedback.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/time/clock.h"
#include "support/event_loop.h"
#include "support/recording_sound_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

// Reports lifecycle changes the way the app layer does when the window system tells it.
class Lifecycle {
public:
    static void report(Qt::ApplicationState state) { appLifecycle()->setState(state); }
    static void toForeground() { report(Qt::ApplicationActive); }
};

class FeedbackTest : public ::testing::Test {
protected:
    // The foreground comes first because sounds are held back outside it. The fatal assertion
    // keeps the test body from running on an engine that failed to start, where silence would
    // prove nothing.
    void SetUp() override {
        Lifecycle::toForeground();
        test::await(Feedback::preload());
        ASSERT_TRUE(Feedback::isEngineReady());
    }
    // Runs even after a fatal assertion in the test body, so a background state reported there
    // does not stay behind for the next test.
    void TearDown() override { Lifecycle::toForeground(); }

    // Hands out the fake's own list by reference, so played().clear() really empties the record.
    std::vector<QString>& played() { return fakes.channel->played; }

    // Declaration order matters: scopedClock refers to clock, so clock has to be built first and
    // destroyed last.
    FakeClock clock;
    ScopedClock scopedClock{clock};
    test::ScopedFeedbackFakes fakes;
};

TEST_F(FeedbackTest, SoundsCloserThanTheGapToTheLastPlayedOneAreDropped) {
    // The i-th time fires the i-th entry of cues below, so a row can hold three times at most.
    struct Row {
        const char* name;
        std::vector<int> cueAtMs;
        std::vector<QString> expected;
    };
    const std::vector<Row> rows = {
        {"50 ms apart", {0, 50}, {"tap"}},
        {"79 ms apart", {0, 79}, {"tap"}},
        {"exactly 80 ms", {0, 80}, {"tap", "add"}},
        {"well apart", {0, 500}, {"tap", "add"}},
        // A dropped sound does not restart the gap: 90 ms is measured from the sound at 0.
        {"dropped one in between", {0, 50, 90}, {"tap", "success"}},
    };
    // Different cues are used on purpose: tap at 0 silences add at 50, which shows that one gap is
    // shared between sounds and not kept for each.
    const std::vector<void (*)()> cues = {Feedback::tap, Feedback::add, Feedback::success};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Moves well past the gap, or the last sound of one row would swallow the cue at 0 of the
        // next.
        clock.advance(10s);
        played().clear();
        int at = 0;
        for (size_t i = 0; i < row.cueAtMs.size(); ++i) {
            // Row times are absolute but advance takes a step: {0, 50, 90} moves the clock by 0,
            // 50 and then 40 ms.
            clock.advance(Millis(row.cueAtMs[i] - at));
            at = row.cueAtMs[i];
            cues[i]();
        }
        EXPECT_EQ(played(), row.expected);
    }
}

TEST_F(FeedbackTest, EachCueRequestsItsHapticAndPlaysItsSoundAtFullVolume) {
    Feedback::tap();
    // 100 ms is more than the 80 ms gap, so no cue here is dropped for coming too soon.
    clock.advance(100ms);
    Feedback::add();
    clock.advance(100ms);
    Feedback::success();
    clock.advance(100ms);
    Feedback::milestone();
    clock.advance(100ms);
    Feedback::error();
    EXPECT_EQ(played(), (std::vector<QString>{"tap", "add", "success", "milestone", "error"}));
    EXPECT_EQ(fakes.channel->volumes, std::vector<double>(5, 1.0));
    EXPECT_EQ(fakes.haptics->requests,
              (std::vector<HapticRequest>{HapticRequest::SelectionClick, HapticRequest::LightImpact,
                                          HapticRequest::MediumImpact, HapticRequest::HeavyImpact,
                                          HapticRequest::Vibrate}));
    // Cue haptics arrive as requests; the channel's own vibrations are a separate record, which
    // the demo fills.
    EXPECT_TRUE(fakes.channel->vibrations.empty());
}

TEST_F(FeedbackTest, SwitchesTurnEachHalfOffAlone) {
    struct Row {
        bool haptics;
        bool sound;
    };
    for (const Row row : {Row{true, true}, Row{true, false}, Row{false, true}, Row{false, false}}) {
        SCOPED_TRACE(testing::Message() << "haptics " << row.haptics << ", sound " << row.sound);
        // With the gap long over, a missing sound can only come from the switch.
        clock.advance(1s);
        played().clear();
        fakes.haptics->requests.clear();
        // Both arguments are bools, so swapping them would still compile; the two rows with just
        // one half on would catch it.
        Feedback::setSwitches(row.haptics, row.sound);
        Feedback::add();
        EXPECT_EQ(fakes.haptics->requests.size(), row.haptics ? 1u : 0u);
        EXPECT_EQ(played().size(), row.sound ? 1u : 0u);
    }
}

TEST_F(FeedbackTest, FailingHapticsDoNotSilenceTheSound) {
    // The cue has to absorb the haptic exception and still go on to its sound.
    fakes.haptics->throws = true;
    Feedback::error();
    EXPECT_EQ(played(), std::vector<QString>{"error"});
}

TEST_F(FeedbackTest, NoSoundOutsideTheForegroundButTheHapticStays) {
    for (const auto away : {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        SCOPED_TRACE(away);
        played().clear();
        fakes.haptics->requests.clear();
        Lifecycle::report(away);
        Feedback::tap();
        // Keeps the gap from being the reason why the second cue is silent.
        clock.advance(1s);
        Feedback::success();
        EXPECT_TRUE(played().empty());
        EXPECT_EQ(fakes.haptics->requests.size(), 2u);

        // No new preload follows: the engine prepared in SetUp plays again as soon as the app is
        // back.
        Lifecycle::toForeground();
        clock.advance(1s);
        Feedback::tap();
        EXPECT_EQ(played(), std::vector<QString>{"tap"});
    }
}

TEST_F(FeedbackTest, CuesEveryoneCanObserveAreCountedWhateverTheSwitches) {
    // Counts are reached statically, so cues from earlier tests could otherwise be included.
    Feedback::resetCounts();
    std::vector<Feedback::Cue> heard;
    Feedback::setHook([&](Feedback::Cue cue) { heard.push_back(cue); });
    Feedback::setSwitches(false, false);
    // Both cues fire at the same instant, so two close cues still count as two.
    Feedback::milestone();
    Feedback::milestone();
    // The hook holds a reference to the local heard and must be gone before that vector is
    // destroyed.
    Feedback::setHook({});
    EXPECT_EQ(Feedback::count(Feedback::Cue::Milestone), 2);
    EXPECT_EQ(heard, std::vector<Feedback::Cue>(2, Feedback::Cue::Milestone));
}

// The engine is left unprepared here, to look at it before it is ready.
class FeedbackEngineTest : public ::testing::Test {
protected:
    FakeClock clock;
    ScopedClock scopedClock{clock};
    test::ScopedFeedbackFakes fakes;
};

TEST_F(FeedbackEngineTest, ACueBeforeTheEngineIsReadyStartsItAndStaysSilent) {
    Lifecycle::toForeground();
    // The gate holds the preparation open until complete() is called. It has to exist before the
    // first cue, since that cue starts the preparation.
    fakes.channel->prepareGate.emplace();
    Feedback::tap();
    Feedback::add();
    EXPECT_EQ(fakes.channel->prepareCalls, 1) << "the second cue joins the preparation in flight";
    EXPECT_FALSE(Feedback::isEngineReady());

    fakes.channel->prepareGate->complete();
    ASSERT_TRUE(test::runUntil([] { return Feedback::isEngineReady(); }));
    // Cues that came too early are lost, not queued: tap and add do not sound once the engine is
    // ready.
    EXPECT_TRUE(fakes.channel->played.empty());
    // Plays without any clock advance, so the two silent cues did not start a gap either.
    Feedback::success();
    EXPECT_EQ(fakes.channel->played, std::vector<QString>{"success"});
    test::await(Feedback::preload());
    EXPECT_EQ(fakes.channel->prepareCalls, 1) << "a ready engine is not prepared again";
}

TEST_F(FeedbackEngineTest, AnEngineThatNeverGetsReadyNeverPlays) {
    Lifecycle::toForeground();
    fakes.channel->prepareAnswer = false;
    for (int i = 0; i < 3; ++i) {
        Feedback::tap();
        clock.advance(1s);
        // Waits for the attempt to end, so each of the three rounds meets an engine that has
        // already answered no.
        test::await(Feedback::preload());
    }
    EXPECT_FALSE(Feedback::isEngineReady());
    EXPECT_TRUE(fakes.channel->played.empty());
}

TEST_F(FeedbackEngineTest, DemoPlaysEverySoundIgnoringSwitchesAndGapWithPauses) {
    Feedback::setSwitches(false, false);
    // A silent sound is still recorded as played but not counted by the demo; a failing one is not
    // even recorded.
    fakes.channel->silentSounds = {"add"};
    fakes.channel->failingSounds = {"milestone"};
    auto demo = SharedFuture<int>::start(Feedback::demo());
    // Five pauses of 700 ms: not done a moment before the last one ends.
    ASSERT_TRUE(test::runUntil([&] { return clock.pendingTimers() == 1; }));
    // Each advance ends one pause, and the wait lets the demo reach the next one; advancing before
    // its timer exists would not shorten that pause. Four rounds make 2800 ms, and the 699 ms
    // after them stop at 3499 of 3500.
    for (int i = 0; i < 4; ++i) {
        clock.advance(700ms);
        ASSERT_TRUE(test::runUntil([&] { return clock.pendingTimers() == 1; }));
    }
    clock.advance(699ms);
    EXPECT_FALSE(demo.isReady());
    clock.advance(1ms);
    ASSERT_TRUE(test::runUntil([&] { return demo.isReady(); }));
    EXPECT_EQ(demo.result(), 3); // tap, success, error; "add" did not sound and "milestone" failed
    EXPECT_EQ(fakes.channel->played, (std::vector<QString>{"tap", "add", "success", "error"}));
    // All five vibrations are there, the one for the failing milestone included, although the
    // haptic switch is off.
    EXPECT_EQ(fakes.channel->vibrations, std::vector<QList<int>>(5, QList<int>{0, 60}));
}

TEST_F(FeedbackEngineTest, StatusReadsTheNativeReport) {
    struct Row {
        const char* name;
        QVariantMap report;
        std::exception_ptr error;
        FeedbackStatus expected;
    };
    // Missing entries fall back to 0, false, "?" and -1. Values are read by type: 7.9 is cut to 7,
    // the ringer 2 becomes the text "2", and the text "true" is not taken as a yes. A count that
    // is not a number spoils the whole report: the first field turns false and the error is filled
    // in.
    const std::vector<Row> rows = {
        {"full report",
         {{"loaded", 5}, {"vibrator", true}, {"ringer", "normal"}, {"mediaVolume", 7.9}},
         nullptr,
         {true, 5, true, "normal", 7, std::nullopt}},
        {"empty report", {}, nullptr, {true, 0, false, "?", -1, std::nullopt}},
        {"vibrator not a yes/no",
         {{"vibrator", "true"}, {"ringer", 2}},
         nullptr,
         {true, 0, false, "2", -1, {}}},
        {"count that is not a number",
         {{"loaded", "five"}},
         nullptr,
         {false, 0, false, "?", -1, QStringLiteral("FormatException: \"loaded\" is not a number (five)")}},
        {"failing channel",
         {},
         std::make_exception_ptr(StateError("ENGINE_DOWN")),
         {false, 0, false, "?", -1, QStringLiteral("Bad state: ENGINE_DOWN")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fakes.channel->statusAnswer = row.report;
        // Set for every row, so the null pointer of a normal row also clears an earlier error.
        fakes.channel->statusError = row.error;
        const auto status = test::await(Feedback::status());
        EXPECT_EQ(status, row.expected) << status.error.value_or("").toStdString();
    }
}

TEST(FeedbackDesktopTest, WithoutANativeSideTheEngineNeverGetsReadyAndSaysWhy) {
    FakeClock clock;
    ScopedClock scopedClock{clock};
    Feedback::install(nullptr, nullptr);
    test::await(Feedback::preload());
    EXPECT_FALSE(Feedback::isEngineReady());

    const auto status = test::await(Feedback::status());
    EXPECT_EQ(status, (FeedbackStatus{false, 0, false, "?", -1,
                                      QStringLiteral("sin canal nativo (¿solo Android?)")}));

    auto demo = SharedFuture<int>::start(Feedback::demo());
    // Bounded by the five pauses, and leaves early if the demo finishes sooner.
    for (int i = 0; i < 5 && !demo.isReady(); ++i) {
        ASSERT_TRUE(test::runUntil([&] { return clock.pendingTimers() == 1; }));
        clock.advance(700ms);
    }
    ASSERT_TRUE(test::runUntil([&] { return demo.isReady(); }));
    EXPECT_EQ(demo.result(), 0);
    Feedback::tap(); // harmless
}

} // namespace
