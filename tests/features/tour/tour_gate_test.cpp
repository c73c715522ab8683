/*
 * Checks which route, if any, tourRouteToShow gives for the page a user is on, the tutorial
 * progress stored for them and the build last recorded for their tour. A case opens its page
 * first, then stores its values, asks the gate and reads the recorded build back. Asking has an
 * effect: an answer with a route also stores the current build, so the order of the calls decides
 * what the second one returns.
 */
#include "tour_fixture.h"

#include "core/backend/backend_auth.h"
#include "features/onboarding/data/tutorial_progress.h"
#include "features/tour/data/tour_gate.h"

using namespace verallo;
using namespace verallo::test;

namespace {

struct GateCase {
    const char* name;
    const char* at;
    // An empty optional leaves the key unwritten, as for a user who never met the tutorial; an
    // empty `route` expects the gate to stay silent.
    std::optional<const char*> tutorial;
    std::optional<const char*> storedBuild;
    std::optional<const char*> route;
};

class TourGateTest : public TourTest, public ::testing::WithParamInterface<GateCase> {
protected:
    std::optional<QString> gate() { return await(tourRouteToShow(*container)); }
    std::optional<QString> storedBuild() { return await(db().getValue(tourBuildKey(userId))); }
};

std::optional<QString> text(const std::optional<const char*>& value) {
    return value ? std::optional<QString>(QString::fromLatin1(*value)) : std::nullopt;
}

TEST_P(TourGateTest, FiresOncePerUserAndBuildAwayFromTheSignInAndTheSale) {
    const GateCase& gateCase = GetParam();
    openAt("admin", {1280, 800}, QString::fromLatin1(gateCase.at));
    if (gateCase.tutorial)
        await(db().setValue(tutorialKey(userId), QString::fromLatin1(*gateCase.tutorial)));
    if (gateCase.storedBuild)
        await(db().setValue(tourBuildKey(userId), QString::fromLatin1(*gateCase.storedBuild)));
    EXPECT_EQ(gate(), text(gateCase.route));
    // A silent gate must leave the record as it found it: LaterBuildRecorded keeps 20270101, and
    // OnTheNewSale stays without a record, so the tour is not used up by a page that cannot show
    // it.
    if (!gateCase.route) {
        EXPECT_EQ(storedBuild(), text(gateCase.storedBuild));
        return;
    }
    // Recorded before the page is shown: the same build never shows it again.
    EXPECT_EQ(storedBuild(), QStringLiteral("20261208"));
    EXPECT_EQ(gate(), std::nullopt);
}

// A record silences the gate from the current build upwards: 20261207 is below 20261208 and shows
// the tour, 20270101 is above it and does not. "ayer" is no build number and counts like no record
// at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TourGateTest,
    ::testing::Values(
        GateCase{"NeverThroughTheTutorial", "/inicio", std::nullopt, std::nullopt, "/tutorial"},
        GateCase{"FinishedTheTutorial", "/mas", "1", std::nullopt, "/tutorial?novedades=1"},
        GateCase{"SkippedTheTutorial", "/productos", "skipped", std::nullopt, "/tutorial?novedades=1"},
        GateCase{"OlderBuildRecorded", "/inicio", "1", "20261207", "/tutorial?novedades=1"},
        GateCase{"UnreadableBuildRecorded", "/inicio", std::nullopt, "ayer", "/tutorial"},
        GateCase{"ThisBuildRecorded", "/inicio", std::nullopt, "20261208", std::nullopt},
        GateCase{"LaterBuildRecorded", "/inicio", std::nullopt, "20270101", std::nullopt},
        GateCase{"OnTheNewSale", "/venta", std::nullopt, std::nullopt, std::nullopt},
        GateCase{"OnTheSalesHistory", "/ventas", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TourGateTest, IsSilentOnTheSignInScreen) {
    openAt("admin", {1280, 800});
    await(client->auth().signOut());
    ASSERT_TRUE(waitFor([&] { return router().currentLocation() == QStringLiteral("/login"); }));
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(storedBuild(), std::nullopt);
}

TEST_F(TourGateTest, IsSilentWithoutAnInstalledBuild) {
    // Takes the place of the container from SetUp before openAt reads the router from it; swapped
    // in later, it would leave the shown router on the old container.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        backendProvider.overrideWithValue(client.get()),
        databaseProvider.overrideWith([path = databasePath()](Ref& ref) { return openAppDatabase(ref, path); }),
        installedBuildProvider.overrideWithValue(std::optional<int>()),
    });
    openAt("admin", {1280, 800});
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(storedBuild(), std::nullopt);
}

} // namespace
