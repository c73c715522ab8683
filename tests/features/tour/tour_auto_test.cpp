/*
 * Checks when the guided tour starts by itself, which steps it brings and what is recorded for the
 * user. A test opens the app at some location, starts the automatic tour as a future and moves the
 * fake clock while watching for the overlay. The stored record and the existing-user flag together
 * decide the steps, and the tour waits for idle time on a tab before showing. The future becomes
 * ready when nothing is left to do: the tour was ended, was not due, or the wait was given up.
 */
#include "tour_fixture.h"

#include "core/backend/backend_auth.h"

using namespace verallo;
using namespace verallo::test;

namespace {

class TourAutoTest : public TourTest {
protected:
    void startAuto(bool existingUser) {
        automatic = SharedFuture<void>::start(maybeStartTour(*container, existingUser));
    }
    std::optional<QString> seen(const QString& user) { return await(db().getValue(tourSeenKey(user))); }
    // Stops early when an overlay appears, so true means that the whole time passed without one.
    bool noTourFor(std::chrono::seconds wait) {
        return !runClock(wait, [&] { return overlay() != nullptr; }, 200ms);
    }

    // Kept as a member so that the tests can ask whether the attempt has finished after the clock
    // has moved.
    SharedFuture<void> automatic;
};

struct SeenCase {
    const char* name;
    // Nothing means no record is stored; the text may also be something that is not a number.
    std::optional<const char*> stored;
    bool existingUser;
    // The steps the tour brings; 0: no tour.
    qsizetype steps;
};

class TourSeenTest : public TourAutoTest, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(TourSeenTest, OffersTheStepsNewerThanWhatTheUserSaw) {
    const SeenCase& seenCase = GetParam();
    openAt("admin", {1280, 800});
    if (seenCase.stored)
        await(db().setValue(tourSeenKey(userId), QString::fromLatin1(*seenCase.stored)));
    startAuto(seenCase.existingUser);
    if (seenCase.steps == 0) {
        EXPECT_TRUE(noTourFor(130s));
        EXPECT_TRUE(automatic.isReady());
        // With no tour due the record stays untouched: "2400" is not lowered to 2300.
        EXPECT_EQ(seen(userId), seenCase.stored ? std::optional<QString>(QString::fromLatin1(*seenCase.stored))
                                                : std::nullopt);
        return;
    }
    // Three idle seconds on the home tab.
    EXPECT_FALSE(runClock(2900ms, [&] { return overlay() != nullptr; }));
    // Nothing may show up to 2.9 s, and the overlay must be there by 3.4 s, which brackets the
    // third check.
    ASSERT_TRUE(runClock(500ms, [&] { return overlay() != nullptr; }));
    EXPECT_EQ(overlay()->steps().size(), seenCase.steps);
    // Recorded as it starts, whatever the user does with it.
    EXPECT_EQ(seen(userId), QStringLiteral("2300"));
}

// A readable record outranks the flag: "2200" gives four steps although the user is not marked as
// existing. Without a record, or with "dos mil", the flag decides: four steps for an existing
// user, all thirteen for a new one.
INSTANTIATE_TEST_SUITE_P(
    Records, TourSeenTest,
    ::testing::Values(SeenCase{"NewUser", std::nullopt, false, 13},
                      SeenCase{"ExistingUserWithoutRecord", std::nullopt, true, 4},
                      SeenCase{"UnreadableRecordOfExistingUser", "dos mil", true, 4},
                      SeenCase{"UnreadableRecordOfNewUser", "dos mil", false, 13},
                      SeenCase{"SawTheFirstTour", "2200", false, 4},
                      SeenCase{"SawEverything", "2300", false, 0},
                      SeenCase{"SawALaterTour", "2400", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TourAutoTest, TheExistingUsersTourIsTheFourLaterSteps) {
    QStringList ids;
    for (const TourStep& step : stepsToShow(seenOrDefault(std::nullopt, true)))
        ids << step.id;
    EXPECT_EQ(ids, QStringList({"nav.atajos", "more.catalogo", "more.setup", "help.whatsapp"}));
    EXPECT_EQ(tourVersion(), 2300);
}

TEST_F(TourAutoTest, NeverRestingOnATabRootStartsNothingAndRecordsNothing) {
    openAt("admin", {1280, 800}, QStringLiteral("/mas"));
    openLocation(*container, QStringLiteral("/mas/ayuda"));
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/mas/ayuda"); }));
    startAuto(false);
    // The wait is given up within this time, so the future is ready although no tour was shown.
    EXPECT_TRUE(noTourFor(125s));
    EXPECT_TRUE(automatic.isReady());
    EXPECT_EQ(seen(userId), std::nullopt);
}

TEST_F(TourAutoTest, ItNeedsThreeIdleChecksInARow) {
    openAt("admin", {1280, 800});
    startAuto(false);
    // Idle at 1 s and 2 s; a page above the tab at 3 s starts the count again.
    ASSERT_FALSE(runClock(2500ms, [&] { return overlay() != nullptr; }));
    openLocation(*container, QStringLiteral("/mas/ayuda"));
    ASSERT_FALSE(runClock(1000ms, [&] { return overlay() != nullptr; }));
    router().pop();
    // The checks fall on whole seconds. The page was open at 3 s and closed at 3.5 s, so the new
    // count runs over 4, 5 and 6 s: nothing by 5.9 s, the overlay by 6.2 s.
    EXPECT_FALSE(runClock(2400ms, [&] { return overlay() != nullptr; }));
    EXPECT_TRUE(runClock(300ms, [&] { return overlay() != nullptr; }));
}

TEST_F(TourAutoTest, AnotherUserSignedInDuringTheWaitGetsNoTourOfTheFirst) {
    openAt("admin", {1280, 800});
    const QString other = backend.addUser(QStringLiteral("beto@example.com"), kPassword);
    seedMembership(backend, kBusiness, other, "admin", Json::object());
    // The second user has already seen everything, so an overlay after the change of user could
    // only be the tour meant for the first.
    await(db().setValue(tourSeenKey(other), QStringLiteral("2300")));
    startAuto(false);
    // Halfway through the three idle seconds, so the sign-out falls inside the wait.
    ASSERT_FALSE(runClock(1500ms, [&] { return overlay() != nullptr; }));
    await(client->auth().signOut());
    await(client->auth().signInWithPassword(QStringLiteral("beto@example.com"), kPassword));
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/inicio"); }));
    EXPECT_TRUE(noTourFor(130s));
    EXPECT_TRUE(automatic.isReady());
    EXPECT_EQ(seen(userId), std::nullopt);
}

TEST_F(TourAutoTest, ATourEndedOnceIsNotOfferedAgain) {
    openAt("admin", {1280, 800}, QStringLiteral("/venta"));
    startAuto(false);
    ASSERT_TRUE(runClock(4s, [&] { return overlay() != nullptr; }));
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    tap(overlay()->card()->skipButton());
    // The future stays open while the tour is shown and becomes ready only after skipping has
    // ended it.
    ASSERT_TRUE(runClock(2s, [&] { return automatic.isReady(); }));
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));

    // The first start already stored the record, so a skipped tour counts as seen and the second
    // attempt ends without an overlay.
    startAuto(false);
    EXPECT_TRUE(noTourFor(10s));
    EXPECT_TRUE(automatic.isReady());
}

TEST_F(TourAutoTest, WithoutASignedInUserNothingStarts) {
    openAt("admin", {1280, 800});
    await(client->auth().signOut());
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/login"); }));
    startAuto(false);
    // Ready before the clock moves at all: with nobody signed in there is no wait for idle time.
    EXPECT_TRUE(automatic.isReady());
    EXPECT_TRUE(noTourFor(10s));
}

} // namespace
