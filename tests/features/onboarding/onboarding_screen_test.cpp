/*
 * Tests the screen where a user without a business creates one, joins by code, looks again for a
 * membership or signs out. Creation takes two steps, a name and then a place, and ends in a
 * create_business request; the tests make that request succeed, lose its answer, answer late or
 * hang, and compare what the screen shows with what the backend stored. A business that exists
 * must count as created even if its answer never came. Afterwards the membership is read from the
 * same container the screen uses. The last test puts the screen in a router to follow the code
 * path.
 */
#include "app/router/router.h"
#include "app/ui/icon_button.h"
#include "app/ui/key_button.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "core/database/app_database.h"
#include "features/accessibility/accessibility_keys.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/data/business_setup.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "features/team/ui/invite_code_dialog.h"
#include "onboarding_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace verallo;
using namespace verallo::test;

namespace {

// Shows the screen to a user whose membership has settled as empty, the state in which the tests
// start.
class OnboardingScreenTest : public OnboardingTest {
protected:
    std::unique_ptr<OnboardingScreen> screen;

    void SetUp() override {
        OnboardingTest::SetUp();
        // Waits until the membership has loaded, so no test starts with the screen in its loading
        // state.
        ASSERT_EQ(settledMembership().value(), std::nullopt);
        screen = std::make_unique<OnboardingScreen>(*container, nullptr);
        screen->resize(420, 800);
        screen->show();
    }

    void TearDown() override {
        // The screen was built on *container and goes before the base class tears down.
        screen.reset();
        OnboardingTest::TearDown();
    }

    // Goes through both steps up to the point where create() can be called. The assertion on the
    // step leaves only this helper, not the test that called it.
    void fillIn(const QString& name) {
        screen->nameField()->setText(name);
        screen->continueToLocation();
        ASSERT_EQ(screen->step(), 1);
        pick(screen->picker(), "province", u("La Habana"));
        pick(screen->picker(), "municipality", u("Cerro"));
    }

    // Bodies of the create_business requests in the order of the log, so a test can check what was
    // sent and how often.
    std::vector<Json> createRequests() const {
        std::vector<Json> bodies;
        for (const LoggedRequest& request : backend.requests())
            if (request.path == QStringLiteral("/rpc/create_business"))
                bodies.push_back(request.json());
        return bodies;
    }

    // Counts the stored rows and not the requests, which tells a business that was really made
    // from one only asked for.
    size_t businessesNamed(const std::string& name) {
        size_t n = 0;
        for (const Json& row : backend.table(QStringLiteral("businesses")))
            n += row.value("name", std::string()) == name;
        return n;
    }
};

} // namespace

TEST_F(OnboardingScreenTest, TheNameFieldTakesTheKeysAsThePageShows) {
    // Qt gives keyboard focus only within the active window, so the window is activated before the
    // field can be found focused.
    QApplication::setActiveWindow(screen.get());
    EXPECT_TRUE(runUntil([&] { return screen->nameField()->hasFocus(); }));
}

TEST_F(OnboardingScreenTest, CreatesTheShopEndToEndAndTheMembershipAppears) {
    EXPECT_EQ(screen->emailText()->text(), QStringLiteral("Tu correo: ana@example.com"));
    fillIn(QStringLiteral("  Bodega El Sol  "));
    ASSERT_TRUE(screen->createButton()->isEnabledButton());

    await(screen->create());

    const auto requests = createRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["p_name"], "Bodega El Sol");
    EXPECT_EQ(requests[0]["p_province"], "La Habana");
    EXPECT_EQ(requests[0]["p_municipality"], "Cerro");
    // Exactly three fields, because the procedure refuses a call with a parameter it does not
    // declare.
    EXPECT_EQ(requests[0].size(), 3u) << requests[0].dump();
    // Creation also stores "basic" as this user's display mode in the local database.
    EXPECT_EQ(await(db().getValue(kv::uiMode(userId).name())), QStringLiteral("basic"));

    // SetUp had already settled the membership as empty, so finding the shop here shows that
    // create() caused a new read.
    const auto membership = settledMembership();
    ASSERT_TRUE(membership.hasValue() && membership.value().has_value());
    EXPECT_EQ(membership.value()->name(), QStringLiteral("Bodega El Sol"));
    EXPECT_TRUE(membership.value()->isAdmin());
    EXPECT_EQ(shownMessage(screen.get()), nullptr);
}

TEST_F(OnboardingScreenTest, ABusinessMadeWhoseAnswerWasLostCountsAsCreated) {
    fillIn(QStringLiteral("Bodega El Sol"));
    // The backend makes the business and then drops the connection, so the screen sees a failed
    // request although the row exists.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_business"),
                     Fault::committedThenDropped());
    await(screen->create());

    EXPECT_GE(businessesNamed("Bodega El Sol"), 1u);
    EXPECT_EQ(shownMessage(screen.get()), nullptr) << "no retry is offered for a business that exists";
    EXPECT_EQ(await(db().getValue(kv::uiMode(userId).name())), QStringLiteral("basic"));
    const auto membership = settledMembership();
    ASSERT_TRUE(membership.hasValue() && membership.value().has_value());
    EXPECT_EQ(membership.value()->name(), QStringLiteral("Bodega El Sol"));
}

TEST_F(OnboardingScreenTest, ALateAnswerOfAMadeBusinessCountsAsCreatedAfterTheTimeOut) {
    fillIn(QStringLiteral("Bodega El Sol"));
    // The answer is due a minute after the screen's own limit, and the clock moves only up to that
    // limit, so the answer never arrives during the test.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_business"),
                     Fault::delayed((kCreateBusinessLimit + Millis(60000)).count()));
    auto attempt = SharedFuture<void>::start(screen->create());
    ASSERT_TRUE(runUntil([&] { return rpcCount("create_business") == 1; }));
    clock.advance(kCreateBusinessLimit);
    ASSERT_TRUE(runUntil([&] { return attempt.isReady(); }));

    // One row and one request: the screen learned of the business without sending the creation
    // again, which would have made a second one.
    EXPECT_EQ(businessesNamed("Bodega El Sol"), 1u);
    EXPECT_EQ(rpcCount("create_business"), 1);
    EXPECT_EQ(shownMessage(screen.get()), nullptr);
    EXPECT_FALSE(screen->isBusy());
    const auto membership = settledMembership();
    ASSERT_TRUE(membership.hasValue() && membership.value().has_value());
}

TEST_F(OnboardingScreenTest, ALostAnswerWithoutABusinessOffersTheRetry) {
    fillIn(QStringLiteral("Bodega El Sol"));
    // Unlike the lost answer of a business that was made, this request is dropped without any
    // effect, so trying again is right.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_business"), Fault::dropped());
    await(screen->create());

    EXPECT_EQ(businessesNamed("Bodega El Sol"), 0u);
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_TRUE(shownMessage(screen.get())->isError());
    EXPECT_TRUE(screen->createButton()->isEnabledButton());
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Bodega El Sol"));

    // The fault would drop the second attempt too; with it gone, the same form is sent again and
    // makes the one business.
    backend.clearFaults();
    await(screen->create());
    EXPECT_EQ(businessesNamed("Bodega El Sol"), 1u);
}

TEST_F(OnboardingScreenTest, AHungCreationEndsInAnErrorAfterItsTimeOut) {
    fillIn(QStringLiteral("Bodega El Sol"));
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/create_business"), Fault::hanging());
    auto attempt = SharedFuture<void>::start(screen->create());
    ASSERT_TRUE(runUntil([&] { return rpcCount("create_business") == 1; }));
    // While the request runs, going back and creating again are both barred, so the form cannot
    // change or be sent twice.
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_FALSE(screen->createButton()->isEnabledButton());

    // One millisecond before the limit the attempt must still be waiting; the next one ends it.
    clock.advance(kCreateBusinessLimit - Millis(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(attempt.isReady());
    clock.advance(Millis(1));
    ASSERT_TRUE(runUntil([&] { return attempt.isReady(); }));

    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->backButton()->isEnabled());
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_TRUE(shownMessage(screen.get())->isError());
    // No display mode is stored when the creation failed.
    EXPECT_EQ(await(db().getValue(kv::uiMode(userId).name())), std::nullopt);
}

TEST_F(OnboardingScreenTest, TheNameStepAsksForANameAndKeepsItAcrossSteps) {
    // A name made only of blanks counts as empty: the step stays at 0 and a plain hint appears,
    // not an error.
    screen->nameField()->setText(QStringLiteral("   "));
    screen->continueToLocation();
    EXPECT_EQ(screen->step(), 0);
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_EQ(shownMessage(screen.get())->text(), u("Escribe el nombre de tu negocio."));
    EXPECT_FALSE(shownMessage(screen.get())->isError());

    screen->nameField()->setText(QStringLiteral("Kiosko"));
    screen->continueToLocation();
    EXPECT_EQ(screen->step(), 1);
    EXPECT_EQ(shownMessage(screen.get()), nullptr) << "the name step's message stays with it";
    screen->backButton()->click();
    EXPECT_EQ(screen->step(), 0);
    EXPECT_EQ(screen->nameField()->text(), QStringLiteral("Kiosko"));
}

TEST_F(OnboardingScreenTest, CreateIsEnabledOnlyWithAMunicipality) {
    screen->nameField()->setText(QStringLiteral("Kiosko"));
    screen->continueToLocation();
    EXPECT_FALSE(screen->createButton()->isEnabledButton());
    pick(screen->picker(), "province", u("La Habana"));
    EXPECT_FALSE(screen->createButton()->isEnabledButton());
    pick(screen->picker(), "municipality", u("Regla"));
    EXPECT_TRUE(screen->createButton()->isEnabledButton());
    // "Regla" belongs to "La Habana", so a change to "Artemisa" clears it and bars the button
    // again.
    pick(screen->picker(), "province", u("Artemisa"));
    EXPECT_EQ(screen->municipality(), std::nullopt);
    EXPECT_FALSE(screen->createButton()->isEnabledButton());

    // Without a place nothing is sent even when asked directly.
    await(screen->create());
    EXPECT_EQ(rpcCount("create_business"), 0);
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_EQ(shownMessage(screen.get())->text(), u("Elige la provincia y el municipio de tu negocio."));
}

TEST_F(OnboardingScreenTest, AServerRefusalShowsItsTextAndKeepsTheForm) {
    // One letter gets past the screen, which itself only turns away a blank name, so the refusal
    // shown here comes from the backend's own length rule.
    fillIn(QStringLiteral("K"));
    await(screen->create());
    ASSERT_NE(shownMessage(screen.get()), nullptr);
    EXPECT_EQ(shownMessage(screen.get())->text(), u("Escribe un nombre de al menos 2 letras."));
    EXPECT_EQ(screen->province(), u("La Habana"));
    EXPECT_EQ(screen->municipality(), u("Cerro"));
    EXPECT_TRUE(screen->createButton()->isEnabledButton());
    // A refused creation leaves the user without a business.
    EXPECT_EQ(settledMembership().value(), std::nullopt);
}

TEST_F(OnboardingScreenTest, AlreadyAddedReadsTheMembershipAgain) {
    // The row is added behind the app's back, and the next line makes sure that the settled
    // membership has not noticed it; the change after the click is therefore the button's doing.
    joinBusiness("seller");
    EXPECT_EQ(settledMembership().value(), std::nullopt);
    QTest::mouseClick(screen->checkAgainButton(), Qt::LeftButton);
    const auto membership = settledMembership();
    ASSERT_TRUE(membership.hasValue() && membership.value().has_value());
    EXPECT_EQ(membership.value()->role(), QStringLiteral("seller"));
}

TEST_F(OnboardingScreenTest, SignOutEndsTheSession) {
    screen->signOutButton()->click();
    // Signing out finishes some time after the click, so the test waits for the session to
    // disappear.
    ASSERT_TRUE(runUntil([&] { return !client->auth().currentSession().has_value(); }));
}

TEST(InviteCode, IsNormalisedToLettersAndDigitsInCapitals) {
    // Letters outside A to Z are dropped and not replaced by their plain form: "ñandú-42" loses
    // both accented letters and gives "AND42".
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"abcd-efgh-1234", "ABCDEFGH1234"},
        {" AbCd efGh 12 34 ", "ABCDEFGH1234"},
        {"ñandú-42", "AND42"},
        {"", ""},
    };
    for (const auto& [typed, code] : rows)
        EXPECT_EQ(normalizeInviteCode(u(typed)), u(code)) << typed;
}

// Follows a typed code from the dialog to the route: a full code opens the join page in its
// normalised form, and a short one leaves the user where they were with a message.
TEST_F(OnboardingTest, TheCodePathOpensTheJoinScreenThroughTheRouter) {
    struct Row {
        const char* typed;
        // Empty when the router is expected to stay on "/bienvenida".
        std::optional<QString> location;
        bool message;
    };
    // Without its hyphens the first code has 12 characters and is accepted; the second has only 6.
    const std::vector<Row> rows = {
        {"abcd-efgh-2345", QStringLiteral("/unirse/ABCDEFGH2345"), false},
        {"abc-123", std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        RouterConfig config;
        config.initialLocation = QStringLiteral("/bienvenida");
        config.routes = {
            Route::page(QStringLiteral("/bienvenida"),
                        [&](const RouteMatch&) { return new OnboardingScreen(*container, nullptr); }),
            Route::page(QStringLiteral("/unirse/:code"), [](const RouteMatch&) { return new QWidget; })};
        // A new router for each row, so the page and message of one case do not carry over into
        // the next.
        Router router(std::move(config));
        router.resize(420, 800);
        router.show();
        auto* screen = qobject_cast<OnboardingScreen*>(router.currentScreen());
        ASSERT_NE(screen, nullptr);

        // Started and not awaited, because joinWithCode() ends only after the dialog is answered
        // and the test has to do that itself. The dialog must be open by the time this returns, as
        // it is looked up at once.
        auto joining = SharedFuture<void>::start(screen->joinWithCode());
        auto* dialog = router.findChild<SoftDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("code"))->setText(u(row.typed));
        dialog->findChild<QPushButton*>(QStringLiteral("continue"))->click();
        ASSERT_TRUE(runUntil([&] { return joining.isReady(); }));

        EXPECT_EQ(router.currentLocation(), row.location.value_or(QStringLiteral("/bienvenida")));
        MessageBar* message = shownMessage(screen);
        EXPECT_EQ(message != nullptr, row.message);
        if (message)
            EXPECT_EQ(message->text(), u("El código debe tener 12 letras y números."));
    }
}
