/*
 * Runs the screen that demands a province and a municipality inside a two-route Router, to check
 * that it closes after a successful save and at no other time. The fixture joins a business,
 * pushes the screen over "/inicio" and then attaches a handler that pops the router on the back
 * requests reaching it, so a screen still on top shows that it kept the request to itself. Tests
 * ask screen() for the top page and read the stored row from the test backend. Hanging requests
 * come from backend faults and end when the test clock is moved on. The last test needs no router
 * and gives the screen a container whose membership is empty.
 */
#include "app/router/router.h"
#include "app/router/way_back.h"
#include "app/ui/key_button.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/data/business_setup.h"
#include "features/onboarding/ui/location_required_screen.h"
#include "onboarding_fixture.h"

#include <QShortcut>
#include <QSignalSpy>

using namespace verallo;
using namespace verallo::test;

namespace {

// A window that closes its top page on every back request that reaches it: as a shortcut, or as a key or
// mouse button its page lets through.
class BackHandler : public QObject {
public:
    // Covers both ways a back key can arrive: Qt offers it to shortcuts first, and sends it as a
    // key press when a widget claims it or no shortcut takes it.
    explicit BackHandler(Router& router) : m_router(router) {
        for (const auto key : {Qt::Key_Escape, Qt::Key_Back}) {
            auto* shortcut = new QShortcut(QKeySequence(key), &router, [this] { m_router.pop(); });
            // Application context makes the shortcut fire whichever widget has the focus, so a
            // page that wants to refuse has to claim the key itself.
            shortcut->setContext(Qt::ApplicationShortcut);
        }
        // Qt passes key and mouse events that a child widget ignores up to its parent, so this
        // filter on the router sees what the pages let through.
        router.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the release of a mouse button counts, so one click pops one page and not two.
        const bool act = event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease;
        if (watched == &m_router && act && isBackRequest(event)) {
            m_router.pop();
            // The event is consumed here, so the router does not handle the same request a second
            // time.
            return true;
        }
        return false;
    }

private:
    Router& m_router;
};

// Keeps the router and its back handler for one test; the page on top is looked up anew each time,
// because it changes when a route closes.
class LocationRequiredTest : public OnboardingTest {
protected:
    QString businessId;
    std::unique_ptr<Router> router;
    std::unique_ptr<BackHandler> back;

    void SetUp() override {
        OnboardingTest::SetUp();
        // The business has to exist before the membership is first settled, since a row added
        // later is not noticed until the membership is read again.
        businessId = joinBusiness("admin");
        ASSERT_TRUE(settledMembership().value().has_value());
        RouterConfig config;
        config.initialLocation = QStringLiteral("/inicio");
        config.routes = {
            Route::page(QStringLiteral("/inicio"), [](const RouteMatch&) { return new QWidget; }),
            Route::page(QStringLiteral("/ubicacion-obligatoria"), [this](const RouteMatch&) {
                return new LocationRequiredScreen(*container, nullptr);
            })};
        router = std::make_unique<Router>(std::move(config));
        router->resize(420, 800);
        router->show();
        // Pushed over "/inicio" rather than used as the start page, so that closing it has a page
        // to return to.
        router->push(QStringLiteral("/ubicacion-obligatoria"));
        ASSERT_NE(screen(), nullptr);
        back = std::make_unique<BackHandler>(*router);
    }

    // The screen was built on *container, so the router that holds it goes before the base class
    // tears down.
    void TearDown() override {
        back.reset();
        router.reset();
        OnboardingTest::TearDown();
    }

    // Gives null when the top page is of another type, such as the plain QWidget of "/inicio"; the
    // tests use that null to tell that the screen has closed, so check it before using the pointer
    // after a save.
    LocationRequiredScreen* screen() const {
        return qobject_cast<LocationRequiredScreen*>(router->currentScreen());
    }

    // The province goes first because its choice decides the municipalities offered and clears an
    // earlier one.
    void choose() {
        pick(screen()->picker(), "province", u("La Habana"));
        pick(screen()->picker(), "municipality", u("Playa"));
    }

    // Returns a copy of the row as it is now, so call it again after a save; a null value means
    // that the business is not in the table.
    Json storedBusiness() {
        for (const Json& row : backend.table(QStringLiteral("businesses")))
            if (row["id"] == sstr(businessId))
                return row;
        return Json();
    }

    // Asks to leave the screen in every way a user can.
    void tryToLeave() {
        // Escape is sent to a focused field inside the picker, while the Back key and the mouse
        // button go to the screen itself, so both the child's and the page's handling are tried.
        QWidget* target = screen()->picker()->findChild<QWidget*>(QStringLiteral("province"));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(screen(), Qt::Key_Back);
        QTest::mouseClick(screen(), Qt::BackButton);
        // Lets a close that was only queued take place before the caller looks at the top page.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(LocationRequiredTest, SavesAndClosesItsRoute) {
    EXPECT_EQ(screen()->saveButton()->spec().label, u("Guardar y continuar"));
    EXPECT_FALSE(screen()->saveButton()->isEnabledButton());
    pick(screen()->picker(), "province", u("La Habana"));
    EXPECT_FALSE(screen()->saveButton()->isEnabledButton());
    pick(screen()->picker(), "municipality", u("Playa"));
    ASSERT_TRUE(screen()->saveButton()->isEnabledButton());
    // A new province drops the municipality of the old one: "Playa" does not belong to "Artemisa",
    // so saving is barred until "Bauta" is picked.
    pick(screen()->picker(), "province", u("Artemisa"));
    EXPECT_FALSE(screen()->saveButton()->isEnabledButton());
    pick(screen()->picker(), "municipality", u("Bauta"));

    // Attached before the save, because the route closes during it and screen() would then give
    // null.
    QSignalSpy saved(screen(), &LocationRequiredScreen::saved);
    await(screen()->save());

    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/inicio"));
    EXPECT_EQ(storedBusiness()["province"], "Artemisa");
    EXPECT_EQ(storedBusiness()["municipality"], "Bauta");
}

TEST_F(LocationRequiredTest, RefusesEveryWayBackAlsoWhileSaving) {
    // The window's handler does close an ordinary page.
    router->push(QStringLiteral("/inicio"));
    // Proves that the handler works at all; without this step, a screen that stays open below
    // would prove nothing.
    QTest::keyClick(router->currentScreen(), Qt::Key_Escape);
    ASSERT_NE(screen(), nullptr);

    tryToLeave();
    EXPECT_NE(screen(), nullptr);

    choose();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_location"), Fault::hanging());
    // Starts the save without waiting for it, so the test can go on while the request hangs.
    auto attempt = SharedFuture<void>::start(screen()->save());
    ASSERT_TRUE(runUntil([&] { return rpcCount("set_business_location") == 1; }));
    tryToLeave();
    EXPECT_NE(screen(), nullptr);
    // Brings the hanging save to its time out, so that it is not still running when TearDown
    // destroys the screen.
    clock.advance(kSaveLocationLimit);
    ASSERT_TRUE(runUntil([&] { return attempt.isReady(); }));
}

TEST_F(LocationRequiredTest, AHungSaveEndsInAnErrorAfterItsTimeOut) {
    choose();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_location"), Fault::hanging());
    auto attempt = SharedFuture<void>::start(screen()->save());
    ASSERT_TRUE(runUntil([&] { return rpcCount("set_business_location") == 1; }));
    EXPECT_EQ(screen()->saveButton()->spec().label, u("Guardando…"));
    EXPECT_FALSE(screen()->saveButton()->isEnabledButton());

    // Checks the limit from both sides: one millisecond short the save must still be waiting, and
    // the next millisecond ends it.
    clock.advance(kSaveLocationLimit - Millis(1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(attempt.isReady());
    clock.advance(Millis(1));
    ASSERT_TRUE(runUntil([&] { return attempt.isReady(); }));

    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->saveButton()->spec().label, u("Guardar y continuar"));
    EXPECT_TRUE(screen()->saveButton()->isEnabledButton());
    // A failed save keeps both choices, so the user can press the button again without picking
    // anew.
    EXPECT_EQ(screen()->province(), u("La Habana"));
    EXPECT_EQ(screen()->municipality(), u("Playa"));
    ASSERT_NE(shownMessage(screen()), nullptr);
    EXPECT_TRUE(shownMessage(screen())->isError());
}

TEST_F(LocationRequiredTest, ARefusalIsShownAndTheScreenStays) {
    choose();
    // The backend answers 403 for this path, and the row checked at the end shows that no location
    // was written.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_business_location"),
                     Fault::answer(403, Json{{"message", "ADMIN_REQUIRED"}, {"code", "P0001"}}));
    await(screen()->save());
    ASSERT_NE(screen(), nullptr);
    ASSERT_NE(shownMessage(screen()), nullptr);
    EXPECT_EQ(shownMessage(screen())->text(), u("Esto solo lo puede hacer el dueño o administrador."));
    // The default makes a missing column read like a null one; both mean that no location is
    // stored.
    EXPECT_TRUE(storedBusiness().value("province", Json()).is_null());
}

// The button depends on the picker alone and becomes enabled, so it is save() that must notice the
// missing membership and end without a request.
TEST_F(OnboardingTest, WithoutAMembershipSavingDoesNothing) {
    ProviderContainer none(
        {backendProvider.overrideWithValue(client.get()), cubaGeoProvider.overrideWithValue(sampleGeo()),
         membershipProvider.overrideWith(
             [](Ref&) -> QCoro::Task<std::optional<Membership>> { co_return std::nullopt; })});
    LocationRequiredScreen screen(none, nullptr);
    screen.show();
    // An empty optional still counts as a value here; waiting for it makes sure that save() meets
    // "no membership" and not "still loading".
    ASSERT_TRUE(runUntil([&] { return none.read(membershipProvider).hasValue(); }));
    pick(screen.picker(), "province", u("La Habana"));
    pick(screen.picker(), "municipality", u("Playa"));
    ASSERT_TRUE(screen.saveButton()->isEnabledButton());
    await(screen.save());
    EXPECT_FALSE(screen.isBusy());
    EXPECT_EQ(rpcCount("set_business_location"), 0);
}
