#include "login_fixture.h"

#include "features/auth/password_help_card.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kShortPassword = QStringLiteral("La contraseña debe tener al menos 8 caracteres.");

} // namespace

TEST_F(LoginTest, EachFailureShowsItsFixedTextAndKeepsWhatWasTyped) {
    enum class Shown { Message, Error, HelpCard };
    const struct {
        const char* name;
        bool signUp;
        QString email;
        QString password;
        std::function<void(TestBackend&)> setUp;
        Shown shown;
        QString text;
        bool reachesServer;
    } cases[] = {
        {"wrong password",
         false,
         kEmail,
         QStringLiteral("otra clave 1"),
         {},
         Shown::HelpCard,
         PasswordHelpCard::textFor(false, true),
         true},
        {"unknown e-mail",
         false,
         QStringLiteral("nadie@example.com"),
         kPassword,
         {},
         Shown::HelpCard,
         PasswordHelpCard::textFor(false, true),
         true},
        {"short password", false, kEmail, QStringLiteral("1234567"), {}, Shown::Error, kShortPassword, false},
        {"no @",
         false,
         QStringLiteral("ana.example.com"),
         QStringLiteral("123"),
         {},
         Shown::Error,
         QStringLiteral("Escribe tu correo."),
         false},
        {"weak for the server", true, QStringLiteral("nuevo@example.com"), QStringLiteral("12345678"),
         [](TestBackend& b) {
             b.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/signup"),
                        Fault::answer(422, Json{{"msg", "Password should be at least 10 characters."},
                                                {"error_code", "weak_password"}}));
         },
         Shown::Message, kShortPassword, true},
        {"network down", false, kEmail, kPassword,
         [](TestBackend& b) {
             b.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::dropped());
         },
         Shown::Message, QStringLiteral("No hay conexión con el servidor. Revisa tu internet."), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFaults();
        backend.clearLog();
        if (c.setUp)
            c.setUp(backend);
        open();
        if (c.signUp) {
            screen->setSignUp(true);
            screen->adultBox()->setChecked(true);
            screen->termsBox()->setChecked(true);
        }
        fill(c.email, c.password);
        const int shakes = screen->shakeCount();
        submitAndWait();

        EXPECT_FALSE(signedIn());
        EXPECT_EQ(screen->emailField()->text(), c.email);
        EXPECT_EQ(screen->passwordField()->text(), c.password);
        EXPECT_EQ(backend.requests().empty(), !c.reachesServer);
        switch (c.shown) {
        case Shown::Message:
            EXPECT_EQ(screen->lastMessage(), c.text);
            break;
        case Shown::Error:
            EXPECT_EQ(screen->error(), c.text);
            EXPECT_EQ(screen->shakeCount(), shakes + 1);
            break;
        case Shown::HelpCard:
            EXPECT_EQ(screen->rejectedCode(), QStringLiteral("invalid_credentials"));
            ASSERT_FALSE(screen->helpCard()->isHidden());
            EXPECT_EQ(screen->helpCard()->text(), c.text);
            EXPECT_EQ(screen->lastMessage(), QString()) << "a rejected password shows no message";
            EXPECT_EQ(screen->shakeCount(), shakes + 1);
            break;
        }
    }
}

TEST_F(LoginTest, TheRememberChoiceIsStoredBeforeTheRequestLeaves) {
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::hanging());
    open();
    screen->rememberBox()->setChecked(false);
    fill(QStringLiteral("  ") + kEmail + QStringLiteral(" "), kPassword);
    screen->submit();
    ASSERT_TRUE(runUntil(
        [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token")) == 1; }));

    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(value(kv::rememberEmail), QString());
    EXPECT_EQ(value(kv::rememberSession), QStringLiteral("0"));
}

TEST_F(LoginTest, RememberingStoresTheTrimmedEmailAndTheNextOpeningReadsItBack) {
    open();
    EXPECT_TRUE(screen->rememberBox()->isChecked()) << "no stored choice means on";
    fill(QStringLiteral(" ") + kEmail, kPassword);
    submitAndWait();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(value(kv::rememberEmail), kEmail);
    EXPECT_EQ(value(kv::rememberSession), QStringLiteral("1"));

    open();
    EXPECT_EQ(screen->emailField()->text(), kEmail);
    EXPECT_TRUE(screen->rememberBox()->isChecked());

    setValue(kv::rememberEmail, QString());
    setValue(kv::rememberSession, QStringLiteral("0"));
    open();
    EXPECT_EQ(screen->emailField()->text(), QString());
    EXPECT_FALSE(screen->rememberBox()->isChecked());
}

TEST_F(LoginTest, ASignUpWithoutSessionFallsBackToSigningIn) {
    backend.setSignUpNeedsConfirmation(true);
    open();
    screen->setSignUp(true);
    screen->adultBox()->setChecked(true);
    screen->termsBox()->setChecked(true);
    fill(QStringLiteral("nuevo@example.com"), QStringLiteral("12345678"));
    submitAndWait();

    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/signup")), 1);
    EXPECT_EQ(
        backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), QStringLiteral("password")),
        1);
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(client->auth().currentSession()->user.email, QStringLiteral("nuevo@example.com"));
    const Json sent = backend.requests().front().json();
    EXPECT_EQ(sent["data"]["accepted_terms_version"], "2026-11-25");
}

TEST_F(LoginTest, ASignUpMeetingAnExistingAccountSwitchesToSignInWithTheFieldsFilled) {
    // Services that hide which addresses exist answer a sign-up of a known one like a fresh one.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/signup"),
                     Fault::answer(200, Json{{"id", "x"}, {"email", sstr(kEmail)}}));
    open();
    screen->setSignUp(true);
    screen->adultBox()->setChecked(true);
    screen->termsBox()->setChecked(true);
    fill(kEmail, QStringLiteral("no es la mia"));
    submitAndWait();

    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(screen->isSignUp());
    EXPECT_EQ(screen->lastMessage(),
              QStringLiteral("Si ese correo ya tenía una cuenta, inicia sesión con tu contraseña o usa "
                             "«¿Olvidaste tu contraseña?». Te enviamos un aviso."));
    EXPECT_EQ(screen->emailField()->text(), kEmail);
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("no es la mia"));
    EXPECT_FALSE(screen->rejectedCode()) << "the help card belongs to sign-in failures";
}

TEST_F(LoginTest, SignUpValidationRunsInOrderBeforeAnyRequest) {
    open();
    screen->setSignUp(true);
    fill(kEmail, QStringLiteral("12345678"));
    screen->submit();
    EXPECT_EQ(screen->error(), QStringLiteral("Verallo es solo para mayores de 18 años."));
    screen->adultBox()->setChecked(true);
    screen->submit();
    EXPECT_EQ(screen->error(),
              QStringLiteral("Para crear la cuenta acepta los Términos y la Política de privacidad."));
    EXPECT_EQ(screen->shakeCount(), 2);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(LoginTest, APendingInvitationShowsItsBusinessAndOpensSignUp) {
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", "b1"}, {"name", "Bodega Sol"}}}));
    addInvite(backend, QStringLiteral("ABCD-EFGH-2345"), QStringLiteral("b1"));
    setValue(kv::pendingInvite, QStringLiteral("ABCDEFGH2345"));
    open();
    EXPECT_EQ(screen->inviteName(), QStringLiteral("Bodega Sol"));
    EXPECT_TRUE(screen->isSignUp());

    screen->removeInvite();
    EXPECT_FALSE(screen->inviteName());
    EXPECT_TRUE(screen->isSignUp()) << "removing the banner keeps the mode";
    EXPECT_EQ(value(kv::pendingInvite), QString());
}

TEST_F(LoginTest, AnUnknownInvitationShowsNoBanner) {
    setValue(kv::pendingInvite, QStringLiteral("ZZZZZZZZZZZZ"));
    open();
    EXPECT_FALSE(screen->inviteName());
    EXPECT_FALSE(screen->isSignUp());
}

TEST_F(LoginTest, TheBrandPanelAppearsFrom900Wide) {
    open(900, 800);
    EXPECT_TRUE(screen->showsBrandPanel());
    screen->resize(899, 800);
    EXPECT_FALSE(screen->showsBrandPanel());
}

TEST_F(LoginTest, TheUpdateChecksGoThroughTheUpdateService) {
    int onOpen = 0, manual = 0;
    LoginScreenOptions options;
    options.updates.checkOnOpen = [&](QWidget*, AppDatabase&) -> QCoro::Task<void> {
        ++onOpen;
        throw StateError(QStringLiteral("FEED_DOWN"));
        co_return;
    };
    options.updates.checkNow = [&](QWidget*, AppDatabase&) -> QCoro::Task<void> {
        ++manual;
        co_return;
    };
    open(420, 800, std::move(options));
    EXPECT_EQ(onOpen, 1);
    press(buttonIn(screen.get(), QStringLiteral("Buscar actualizaciones")));
    EXPECT_EQ(manual, 1);
}

TEST_F(LoginTest, ATypedInvitationCodeIsKeptAndLookedUp) {
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", "b1"}, {"name", "Bodega Sol"}}}));
    addInvite(backend, QStringLiteral("ABCDEFGH2345"), QStringLiteral("b1"));
    open();
    // Types `typed` into the code dialog and waits for `settled`.
    const auto typeCode = [&](const QString& typed, const std::function<bool()>& settled) {
        screen->typeCode();
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        auto* field = dialog()->findChild<QLineEdit*>(QStringLiteral("inviteCodeField"));
        ASSERT_NE(field, nullptr);
        field->setText(typed);
        press(buttonIn(dialog(), QStringLiteral("Continuar")));
        ASSERT_TRUE(runUntil(settled)) << typed.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    typeCode(QStringLiteral("abc-123"), [&] { return !screen->lastMessage().isEmpty(); });
    EXPECT_EQ(screen->lastMessage(), QStringLiteral("El código debe tener 12 letras y números."));
    EXPECT_EQ(value(kv::pendingInvite), std::nullopt);

    typeCode(QStringLiteral("zzzz-zzzz-zzzz"), [&] {
        return screen->lastMessage() ==
               QStringLiteral("No se pudo comprobar el código: revisa la conexión o pide uno nuevo.");
    });
    EXPECT_EQ(value(kv::pendingInvite), QStringLiteral("ZZZZZZZZZZZZ")) << "the code stays stored";
    EXPECT_FALSE(screen->inviteName());

    typeCode(QStringLiteral("abcd-efgh-2345"), [&] { return screen->inviteName().has_value(); });
    EXPECT_EQ(screen->inviteName(), QStringLiteral("Bodega Sol"));
    EXPECT_TRUE(screen->isSignUp());
    EXPECT_EQ(value(kv::pendingInvite), QStringLiteral("ABCDEFGH2345"));
}
