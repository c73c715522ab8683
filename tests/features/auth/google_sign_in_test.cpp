/*
 * Drives the login screen's Google sign-in against a test backend and a queue of fake ID tokens. A
 * test queues tokens and backend answers first, then opens the screen and starts the attempt. The
 * token goes to the backend in a POST, whose answer decides between a session, a terms dialog, an
 * error or the Google option disappearing. Counting token requests and POSTs shows how far an
 * attempt got, which the visible result alone would not tell.
 */
#include "login_fixture.h"

#include "features/auth/ui/password_help_card.h"

#include <QCheckBox>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kGoogleEmail = QStringLiteral("nueva@gmail.com");

class GoogleTest : public LoginTest {
protected:
    int googlePosts() const { return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/google")); }
    // The ASSERT needs a function returning void, and on failure it leaves just this helper, so
    // the calling test runs on to its next check.
    void waitIdle() {
        ASSERT_TRUE(runUntil([&] { return !screen->isBusy(); }));
    }
};

} // namespace

TEST_F(GoogleTest, ANewAccountConfirmsTheTermsAndRetriesWithTheKeptToken) {
    backend.addGoogleIdToken(QStringLiteral("tok-1"), kGoogleEmail);
    // One token is queued, so a second request to the chooser would yield nullopt; the retry has
    // to work with the token the screen kept from the first round.
    google->tokens = {QStringLiteral("tok-1")};
    open();
    screen->google();
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(googlePosts(), 1);

    KeyButton* create = buttonIn(dialog(), QStringLiteral("Crear cuenta"));
    ASSERT_NE(create, nullptr);
    const auto boxes = dialog()->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_FALSE(create->isEnabledButton());
    boxes[0]->setChecked(true);
    EXPECT_FALSE(create->isEnabledButton());
    boxes[1]->setChecked(true);
    press(create);
    waitIdle();

    ASSERT_TRUE(signedIn());
    EXPECT_EQ(client->auth().currentSession()->user.email, kGoogleEmail);
    EXPECT_EQ(google->asked, 1) << "the retry reuses the token of the first answer";
    const Json retry = backend.requests().back().json();
    EXPECT_EQ(retry["id_token"], "tok-1");
    EXPECT_EQ(retry["accepted_terms_version"], "2026-11-25");
    EXPECT_FALSE(screen->adultBox()->isChecked()) << "the dialog leaves the form's boxes alone";
}

TEST_F(GoogleTest, DecliningTheTermsEndsTheRoadSilently) {
    backend.addGoogleIdToken(QStringLiteral("tok-1"), kGoogleEmail);
    google->tokens = {QStringLiteral("tok-1")};
    open();
    screen->google();
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    press(buttonIn(dialog(), QStringLiteral("Cancelar")));
    waitIdle();
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(googlePosts(), 1);
    EXPECT_EQ(message(), QString());
}

TEST_F(GoogleTest, SignUpNeedsBothBoxesBeforeAnythingIsSent) {
    open();
    screen->setSignUp(true);
    // Leaves the terms box unticked: one box out of two must still stop the attempt before the
    // chooser is asked and before a POST is sent.
    screen->adultBox()->setChecked(true);
    screen->google();
    EXPECT_EQ(screen->error(),
              QStringLiteral("Para crear la cuenta con Google marca primero que tienes 18 años o "
                             "más y aceptas los Términos y la Política de privacidad."));
    EXPECT_EQ(screen->shakeCount(), 1);
    EXPECT_EQ(google->asked, 0);
    EXPECT_EQ(googlePosts(), 0);
}

TEST_F(GoogleTest, A503HidesTheRoadEvenInTheHelpCard) {
    google->tokens = {QStringLiteral("tok-1")};
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/google"), Fault::answer(503));
    open();
    // A wrong password is what brings up the help card, and at this point the card has its Google
    // button; the 503 that follows must remove it from a card already on display.
    fill(kEmail, QStringLiteral("otra clave 1"));
    submitAndWait();
    ASSERT_NE(screen->helpCard()->googleButton(), nullptr);

    screen->google();
    waitIdle();
    EXPECT_FALSE(screen->showGoogle());
    // Accepts either way of being out of sight: hidden itself or inside a hidden parent.
    EXPECT_TRUE(screen->googleButton()->isHidden() || !screen->googleButton()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->helpCard()->googleButton(), nullptr);
    EXPECT_EQ(screen->helpCard()->text(), PasswordHelpCard::textFor(false, false));
    EXPECT_EQ(message(), QString());
}

TEST_F(GoogleTest, OtherFailuresShakeAndShowTheGoogleText) {
    google->tokens = {QStringLiteral("unknown")};
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/google"),
                     Fault::answer(401, Json{{"msg", "bad token"}}));
    open();
    screen->google();
    waitIdle();
    EXPECT_EQ(screen->shakeCount(), 1);
    EXPECT_EQ(message(), QStringLiteral("No pudimos verificar tu cuenta de Google. Inténtalo de nuevo."));
}

TEST_F(GoogleTest, DesktopsOfferNoGoogleRoad) {
    LoginScreenOptions options;
    options.googleAvailable = false;
    open(420, 800, std::move(options));
    EXPECT_FALSE(screen->showGoogle());
    fill(kEmail, QStringLiteral("otra clave 1"));
    submitAndWait();
    EXPECT_EQ(screen->helpCard()->googleButton(), nullptr);
    EXPECT_EQ(screen->helpCard()->text(), PasswordHelpCard::textFor(false, false));
}
