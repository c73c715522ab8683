/*
 * Follows someone who opens a join link, from the code in the address to membership of the shop.
 * Each test opens the link in its own router, waits for the lookup of the code and then types a
 * name and presses a button. Signed in, the button redeems the code and leads to the start page;
 * signed out, code and name are put in local storage and the user goes to the sign-in. Faults in
 * the backend and a clock moved by hand produce timeouts, refusals, lost answers and overlapping
 * calls.
 */
#include "app/router/router.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/text_block.h"
#include "features/team/data/invite_codes.h"
#include "features/team/data/invites.h"
#include "features/team/ui/join_flow.h"
#include "features/team/ui/join_screen.h"
#include "team_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// The join screen in a router of its own, beside stand-ins for the sign-in and the start.
class JoinScreenTest : public TeamTest {
protected:
    static inline const QString kCode = QStringLiteral("K7Q2M9ZX4T1B");
    std::unique_ptr<Router> router;

    void SetUp() override {
        TeamTest::SetUp();
        addInvite(backend, shop.businessId, kCode, clock.now().addDays(7));
    }
    void TearDown() override {
        // The router's pages were built on *container, so the router goes before the base fixture
        // is torn down.
        router.reset();
        TeamTest::TearDown();
    }

    // Opens the join link with `code` as it came in the address (encoded).
    JoinScreen* open(const QString& code) {
        RouterConfig config;
        config.initialLocation = QStringLiteral("/inicio");
        config.routes = {
            Route::page(
                QStringLiteral("/unirse/:code"),
                [this](const RouteMatch& match) { return new JoinScreen(*container, match.param("code")); }),
            Route::page(QStringLiteral("/login"), [](const RouteMatch&) { return new QWidget; }),
            Route::page(QStringLiteral("/inicio"), [](const RouteMatch&) { return new QWidget; })};
        // Assigning here destroys the router of an earlier open(), so a JoinScreen pointer from
        // before must not be used once open() is called again.
        router = std::make_unique<Router>(std::move(config));
        router->resize(420, 800);
        router->show();
        // Encoding keeps the whole code within one path segment. A closing tag holds a slash,
        // which sent as it is would split the segment and miss the /unirse/:code route. The cast
        // gives null if another page is showing.
        router->go(QStringLiteral("/unirse/") + QString::fromLatin1(QUrl::toPercentEncoding(code)));
        return qobject_cast<JoinScreen*>(router->currentScreen());
    }
    // Waits until the lookup has an outcome.
    void looked(JoinScreen* screen) {
        ASSERT_TRUE(waitFor([&] { return screen->flow()->lookup() != JoinFlow::Lookup::Loading; }));
    }
    // Buttons and empty states are asked for their texts through their own accessors.
    // findChildren() ignores visibility, so texts of hidden states are gathered too and the checks
    // on them also cover what is not on show.
    static QStringList textsOn(QWidget* page) {
        QStringList texts;
        for (TextBlock* block : page->findChildren<TextBlock*>())
            texts << block->text();
        for (QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        for (KeyButton* button : page->findChildren<KeyButton*>())
            texts << button->spec().label;
        for (EmptyState* empty : page->findChildren<EmptyState*>())
            texts << empty->message();
        return texts;
    }
};

} // namespace

TEST_F(JoinScreenTest, ACodeTypedInAnyFormIsNormalisedBeforeAnyUseAndNeverShownRaw) {
    struct Row {
        const char* address;
        bool valid;
    };
    // The tags are not valid decoration: their letters survive the cleaning. The bold pair adds
    // two Bs and makes 14 characters, the script pair makes 24, and k7q2 has just 4, so none of
    // the three is a 12 character code.
    const Row rows[] = {
        {"k7q2-m9zx-4t1b", true},
        {"K7Q2 M9ZX 4T1B", true},
        {" <b>K7Q2</b>-M9ZX-4T1B", false},
        {"<script>K7Q2M9ZX4T1B</script>", false},
        {"k7q2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        // Emptied for each row, so that the call count below belongs to this address alone.
        backend.clearLog();
        JoinScreen* screen = open(u(row.address));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->flow()->code(), normalizeInviteCode(u(row.address)));
        looked(screen);
        EXPECT_EQ(screen->shownState(), row.valid ? screen->validState() : screen->invalidState());
        // A code of the wrong shape never reaches the server; a good one goes as its normalised form.
        EXPECT_EQ(calls("invite_info"), row.valid ? 1 : 0);
        if (row.valid)
            EXPECT_EQ(lastParams("invite_info"), (Json{{"p_code", sstr(kCode)}}));
        // Looks for two signs of raw text: an angle bracket, and the address exactly as typed. The
        // second also catches a valid code shown in small letters or with spaces.
        for (const QString& text : textsOn(screen))
            EXPECT_FALSE(text.contains(u("<")) || text.contains(u(row.address))) << text.toStdString();
    }
}

TEST_F(JoinScreenTest, TheLookUpShowsLoadingThenTheInvitationOrWhyNot) {
    hang("invite_info");
    JoinScreen* screen = open(kCode);
    // Read without waiting: the loading state has to be there as soon as the screen is open.
    EXPECT_EQ(screen->shownState(), screen->loadingState());
    // A lookup that does not answer within 15 s may be tried again.
    clock.advance(15s);
    looked(screen);
    EXPECT_EQ(screen->shownState(), screen->failedState());
    // The hang is lifted before the retry, or the second lookup would run into the same time
    // limit. The click must bring back the loading state at once, before any answer.
    backend.clearFaults();
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    EXPECT_EQ(screen->shownState(), screen->loadingState());
    looked(screen);
    EXPECT_EQ(screen->shownState(), screen->validState());
    EXPECT_EQ(screen->titleText()->text(), u("Te invitaron a Bodega La Esquina"));

    // An unknown, used or expired code: the lookup answers null.
    screen = open(QStringLiteral("NEVERISSUED1"));
    looked(screen);
    EXPECT_EQ(screen->shownState(), screen->invalidState());
    EXPECT_EQ(
        screen->invalidState()->message(),
        u("Esta invitación no es válida: caducó, ya se usó o no hay conexión.\nPídele a quien te invitó que "
          "cree una nueva."));
}

TEST_F(JoinScreenTest, SignedOutTheCodeAndTheNameWaitForTheSignIn) {
    await(client->auth().signOut());
    for (const char* button : {"signUp", "signIn"}) {
        SCOPED_TRACE(button);
        // Removes what the previous round stored, so the checks at the end of this round cannot
        // pass on its leftovers.
        store(kv::pendingInvite, QString());
        JoinScreen* screen = open(u("k7q2-m9zx-4t1b"));
        looked(screen);
        // The flow learns of the sign-out with a delay. Pressing earlier could meet the signed-in
        // form, where the sign-up and sign-in buttons are not the way on.
        ASSERT_TRUE(waitFor([&] { return !screen->flow()->signedIn(); }));
        EXPECT_FALSE(screen->joinButton()->isVisible());
        screen->nameField()->setText(u("  Marta Díaz "));
        QTest::mouseClick(screen->findChild<KeyButton*>(QLatin1String(button)), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return router->currentLocation() == u("/login"); }));
        // The code is stored in normalised form and the name without its outer spaces, ready to be
        // redeemed after the sign-in.
        EXPECT_EQ(stored(kv::pendingInvite), kCode);
        EXPECT_EQ(stored(kv::pendingInviteName), u("Marta Díaz"));
    }
    EXPECT_EQ(calls("redeem_invite"), 0);
}

TEST_F(JoinScreenTest, SignedInJoinsWithTheTypedNameAndGoesHomeAsASeller) {
    const QString marta = signInNewcomer();
    // An older code is still waiting in storage. Joining with another one must clear it as well,
    // as the empty value checked at the end shows; left there, it would be tried at a later
    // sign-in.
    store(kv::pendingInvite, QStringLiteral("OLDCODEOLDCO"));
    JoinScreen* screen = open(kCode);
    looked(screen);
    ASSERT_TRUE(screen->joinButton()->isVisible());
    EXPECT_FALSE(screen->signUpButton()->isVisible());
    EXPECT_EQ(screen->joinButton()->spec().label, u("Unirme a Bodega La Esquina"));

    // Only spaces: the name is asked for, nothing is sent.
    QTest::keyClicks(screen->nameField(), u("   "));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownMessage(screen) != nullptr; }));
    EXPECT_EQ(shownMessage(screen)->text(), u("Escribe tu nombre para que el dueño sepa quién eres"));
    EXPECT_EQ(calls("redeem_invite"), 0);

    screen->nameField()->setText(u(" Marta "));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    // Read right after the click, with no wait: the button has to change its label and switch off
    // in the same step, which closes the gap for a second press.
    EXPECT_EQ(screen->joinButton()->spec().label, u("Uniéndote…"));
    EXPECT_FALSE(screen->joinButton()->isEnabledButton());
    ASSERT_TRUE(waitFor([&] { return router->currentLocation() == u("/inicio"); }));
    EXPECT_EQ(lastParams("redeem_invite"), (Json{{"p_code", sstr(kCode)}, {"p_name", "Marta"}}));
    EXPECT_EQ(stored(kv::pendingInvite), QString());
    const std::optional<Membership> joined = membership();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->businessId(), shop.businessId);
    // Redeeming an invitation makes the user a plain member of the shop, not an administrator.
    EXPECT_FALSE(joined->isAdmin());
    (void)marta;
}

TEST_F(JoinScreenTest, AJoinThatHangsGivesTheButtonBackAfterFifteenSeconds) {
    signInNewcomer();
    JoinScreen* screen = open(kCode);
    looked(screen);
    // Set after the lookup has ended, and for the redemption alone, so the screen is in its valid
    // state when the button is pressed.
    hang("redeem_invite");
    screen->nameField()->setText(u("Marta"));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return calls("redeem_invite") == 1; }));
    // A second press while it runs sends nothing.
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    clock.advance(15s);
    // The button coming back is the sign that the time limit has been handled. The user stays on
    // the join page, so the name and the code are still at hand for another try.
    ASSERT_TRUE(waitFor([&] { return screen->joinButton()->isEnabledButton(); }));
    EXPECT_EQ(screen->joinButton()->spec().label, u("Unirme a Bodega La Esquina"));
    ASSERT_NE(shownMessage(screen), nullptr);
    EXPECT_TRUE(shownMessage(screen)->isError());
    // Still one call, so neither the second press nor the timeout sent another.
    EXPECT_EQ(calls("redeem_invite"), 1);
    EXPECT_EQ(router->currentLocation(), u("/unirse/") + kCode);
}

TEST_F(JoinScreenTest, AJoinRefusedShowsWhyAndCanBeTriedAgain) {
    signInNewcomer();
    JoinScreen* screen = open(kCode);
    looked(screen);
    // The lookup has already found the invitation open, so this is the case of a code that closes
    // between the lookup and the press.
    refuse("redeem_invite", "INVITE_INVALID");
    screen->nameField()->setText(u("Marta"));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shownMessage(screen) != nullptr; }));
    EXPECT_EQ(shownMessage(screen)->text(),
              u("Esa invitación ya no sirve (venció o ya se usó). Pide una nueva."));
    EXPECT_TRUE(screen->joinButton()->isEnabledButton());
    // A refused join must leave the user without a membership.
    EXPECT_EQ(membership(), std::nullopt);
}

TEST_F(JoinScreenTest, ARetryAfterALostAnswerThatTheServerTookStillJoins) {
    signInNewcomer();
    JoinScreen* screen = open(kCode);
    looked(screen);
    // The server redeems the code but the answer never arrives.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("redeem_invite")),
                     Fault::committedThenDropped(1));
    screen->nameField()->setText(u("Marta"));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    // The client may send the call again by itself, or the user does: either way the code is refused as
    // used, and the membership read back shows the user joined.
    ASSERT_TRUE(waitFor([&] {
        return router->currentLocation() == u("/inicio") || screen->joinButton()->isEnabledButton();
    }));
    // If the button came back instead, the user's own second press has to finish the join. The
    // backend has used up the code by then, so this press counts on the membership and not on a
    // second success.
    if (router->currentLocation() != u("/inicio"))
        QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return router->currentLocation() == u("/inicio"); }));
    // Searched from the router, which covers the page now showing: the refusal of the used code
    // must not surface as a message once the user has joined.
    EXPECT_EQ(shownMessage(router.get()), nullptr);
    ASSERT_TRUE(membership());
    EXPECT_EQ(membership()->businessId(), shop.businessId);
}

TEST_F(JoinScreenTest, TheRootsRedemptionAndTheJoinButtonNeverRedeemTwice) {
    signInNewcomer();
    store(kv::pendingInvite, kCode);
    store(kv::pendingInviteName, u("Marta"));
    JoinScreen* screen = open(kCode);
    looked(screen);
    // The delay holds the first redemption open for 500 ms, long enough for the press below to
    // fall within it. Without it the first could end before the button is used, and nothing would
    // overlap.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("redeem_invite")), Fault::delayed(500));
    // The root's redemption of the kept code is on its way when the user presses the button.
    auto root = SharedFuture<void>::start(redeemPendingInvite(*container));
    ASSERT_TRUE(waitFor([&] { return calls("redeem_invite") == 1; }));
    screen->nameField()->setText(u("Marta Díaz"));
    QTest::mouseClick(screen->joinButton(), Qt::LeftButton);
    EXPECT_EQ(screen->joinButton()->spec().label, u("Uniéndote…"));
    // A single step of the clock releases the one call, and both waiting sides must end with it:
    // the root's task becomes ready and the screen goes to the start page. The count stays at one,
    // and the kept code is gone.
    clock.advance(500ms);
    ASSERT_TRUE(waitFor([&] { return root.isReady() && router->currentLocation() == u("/inicio"); }));
    EXPECT_EQ(calls("redeem_invite"), 1);
    EXPECT_EQ(stored(kv::pendingInvite), QString());
}

TEST_F(JoinScreenTest, ByKeyboardAloneTheNameIsTypedAndEnterJoins) {
    signInNewcomer();
    JoinScreen* screen = open(kCode);
    looked(screen);
    // Focus is checked after the layouts have settled, when the name field is in its place on the
    // page.
    settleLayouts();
    // The field has the keys as soon as the invitation shows.
    ASSERT_EQ(QApplication::focusWidget(), screen->nameField());
    QTest::keyClicks(screen->nameField(), u("Marta"));
    QTest::keyClick(screen->nameField(), Qt::Key_Tab);
    // One Tab leads from the field to the button, so nothing between them takes the focus.
    EXPECT_EQ(QApplication::focusWidget(), screen->joinButton());
    QTest::keyClick(screen->joinButton(), Qt::Key_Backtab);
    // keyClick() delivers to the widget it is given, whatever has the focus. The focus checks
    // above are therefore what show that the keyboard alone gets there, and this line shows that
    // Enter in the field does the work of the button.
    QTest::keyClick(screen->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return router->currentLocation() == u("/inicio"); }));
    EXPECT_EQ(lastParams("redeem_invite")["p_name"], "Marta");
}
