/*
 * Runs the login screen end to end against a test backend, a temporary database and a fake clock.
 * Backend faults and stored keys are prepared before the screen opens, because opening already
 * reads the database; then fields are filled, submitted and the screen is awaited until idle. The
 * checks compare what the screen shows, which requests the backend logged and what the database
 * holds. Table-driven tests open a fresh screen per case while the fixture's backend carries over,
 * so state left by an earlier case has to be cleared or measured against.
 */
#include "login_fixture.h"

#include "app/ui/labeled_field.h"
#include "app/ui/shake.h"
#include "core/feedback/feedback.h"
#include "features/auth/auth_keys.h"
#include "features/auth/ui/password_help_card.h"
#include "support/fake_update_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kShortPassword = QStringLiteral("La contraseña debe tener al menos 8 caracteres.");

} // namespace

TEST_F(LoginTest, EachFailureShowsItsFixedTextAndKeepsWhatWasTyped) {
    enum class Shown { Message, Error, HelpCard };
    // setUp is empty for rows that need no backend fault, shown picks the assertions that apply at
    // the end of the loop, and reachesServer separates checks made on the screen from answers by
    // the server. The "no @" row also has a three-character password, so its text proves that the
    // e-mail is checked first; the "short password" row sits one character below the limit of
    // eight.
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
             // "12345678" has eight characters, so it passes the screen's own check and reaches
             // the server. The reply speaks of ten characters, yet the expected text is the fixed
             // one about eight: the server's wording is not passed on to the user.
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
        // Faults and the request log belong to the fixture's backend and outlive a case. Without
        // clearing them, an earlier fault could answer this case and the emptiness check on
        // requests() would see older traffic.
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
        // This count comes from a static call and not from the fresh screen, so earlier cases are
        // still in it and the check needs a starting value.
        const int cues = Feedback::count(Feedback::Cue::Error);
        submitAndWait();
        const bool shook = screen->shakeCount() == shakes + 1;
        EXPECT_EQ(screen->fieldsShake()->trigger(), screen->shakeCount());
        EXPECT_EQ(Feedback::count(Feedback::Cue::Error), cues + (shook ? 1 : 0)) << "the shake plays the cue";

        EXPECT_FALSE(signedIn());
        EXPECT_EQ(screen->emailField()->text(), c.email);
        EXPECT_EQ(screen->passwordField()->text(), c.password);
        // A dropped connection still counts as a request, so the "network down" row expects a log
        // with an entry. Opening the screen must send nothing itself, or the rows stopped by a
        // local check would fail here.
        EXPECT_EQ(backend.requests().empty(), !c.reachesServer);
        switch (c.shown) {
        case Shown::Message:
            EXPECT_EQ(message(), c.text);
            break;
        case Shown::Error:
            EXPECT_EQ(screen->error(), c.text);
            EXPECT_EQ(screen->shakeCount(), shakes + 1);
            break;
        case Shown::HelpCard:
            EXPECT_EQ(screen->rejectedCode(), QStringLiteral("invalid_credentials"));
            ASSERT_FALSE(screen->helpCard()->isHidden());
            EXPECT_EQ(screen->helpCard()->text(), c.text);
            EXPECT_EQ(message(), QString()) << "a rejected password shows no message";
            EXPECT_EQ(screen->shakeCount(), shakes + 1);
            break;
        }
    }
}

TEST_F(LoginTest, TheRememberChoiceIsStoredBeforeTheRequestLeaves) {
    // The hanging answer holds the screen between sending and receiving, so the values read below
    // were stored without knowing whether the password was right. TearDown() releases the held
    // connection.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::hanging());
    open();
    screen->rememberBox()->setChecked(false);
    fill(QStringLiteral("  ") + kEmail + QStringLiteral(" "), kPassword);
    screen->submit();
    ASSERT_TRUE(runUntil(
        [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token")) == 1; }));

    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(value(kv::rememberEmail.name()), QString());
    EXPECT_EQ(value(kv::rememberSession.name()), QStringLiteral("0"));
}

TEST_F(LoginTest, RememberingStoresTheTrimmedEmailAndTheNextOpeningReadsItBack) {
    open();
    EXPECT_TRUE(screen->rememberBox()->isChecked()) << "no stored choice means on";
    fill(QStringLiteral(" ") + kEmail, kPassword);
    submitAndWait();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(value(kv::rememberEmail.name()), kEmail);
    EXPECT_EQ(value(kv::rememberSession.name()), QStringLiteral("1"));

    // open() destroys the old screen and builds a new one over the same database, so what appears
    // now came from stored values and not from leftover widgets.
    open();
    EXPECT_EQ(screen->emailField()->text(), kEmail);
    EXPECT_TRUE(screen->rememberBox()->isChecked());
    // Asks the window for its focus widget, which Qt keeps even while the window is inactive; the
    // application-wide focus would depend on the platform activating the window.
    EXPECT_EQ(screen->window()->focusWidget(), screen->passwordField()) << "the password is next to type";

    setValue(kv::rememberEmail.name(), QString());
    setValue(kv::rememberSession.name(), QStringLiteral("0"));
    open();
    EXPECT_EQ(screen->emailField()->text(), QString());
    EXPECT_FALSE(screen->rememberBox()->isChecked());
}

TEST_F(LoginTest, ASignUpWithoutSessionFallsBackToSigningIn) {
    // With this setting a sign-up succeeds but brings no session. The screen then signs in with
    // the same e-mail and password, which is why one signup and one token request are expected.
    // The first logged request is the sign-up, where the accepted terms version travels under
    // "data".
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
    // The faked sign-up reply carries no session, so the screen falls back to signing in, and
    // since this is not the account's password that fails too. The result is the hint about an
    // existing account, not the help card.
    fill(kEmail, QStringLiteral("no es la mia"));
    submitAndWait();

    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(screen->isSignUp());
    EXPECT_EQ(message(),
              QStringLiteral("Si ese correo ya tenía una cuenta, inicia sesión con tu contraseña o usa "
                             "«¿Olvidaste tu contraseña?». Te enviamos un aviso."));
    EXPECT_EQ(screen->emailField()->text(), kEmail);
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("no es la mia"));
    EXPECT_FALSE(screen->rejectedCode()) << "the help card belongs to sign-in failures";
}

TEST_F(LoginTest, SignUpValidationRunsInOrderBeforeAnyRequest) {
    open();
    screen->setSignUp(true);
    // Eight characters pass the length check, leaving the two boxes as the remaining obstacles:
    // age is checked first, terms second. The errors are read right after submit() without
    // waiting, so these checks have to finish before it returns.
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

TEST_F(LoginTest, AnErrorShowsAtItsFieldAndGoesWhenTheUserMendsIt) {
    open();
    // Collects the places with a visible error, so comparing with a one-element list also proves
    // that the other four are clear.
    const auto shownAt = [&] {
        QStringList at;
        if (!screen->emailBox()->error().isEmpty())
            at << QStringLiteral("email");
        if (!screen->passwordBox()->error().isEmpty())
            at << QStringLiteral("password");
        if (!screen->adultError()->isHidden())
            at << QStringLiteral("adult");
        if (!screen->termsError()->isHidden())
            at << QStringLiteral("terms");
        if (!screen->formError()->isHidden())
            at << QStringLiteral("form");
        return at;
    };
    fill(QStringLiteral("ana.example.com"), kPassword);
    screen->submit();
    EXPECT_EQ(shownAt(), QStringList{QStringLiteral("email")});
    EXPECT_EQ(screen->emailBox()->error(), QStringLiteral("Escribe tu correo."));
    screen->emailField()->setFocus();
    // end(false) puts the cursor after the text with no selection, so the keys append and give
    // "ana.example.com@x". Key events are used because setText() does not emit textEdited, Qt's
    // signal for changes made by the user.
    screen->emailField()->end(false);
    QTest::keyClicks(screen->emailField(), QStringLiteral("@x"));
    EXPECT_EQ(shownAt(), QStringList());

    screen->setSignUp(true);
    fill(QStringLiteral("nuevo@example.com"), kPassword);
    screen->submit();
    EXPECT_EQ(shownAt(), QStringList{QStringLiteral("adult")});
    EXPECT_EQ(screen->adultError()->text(), QStringLiteral("Verallo es solo para mayores de 18 años."));
    // The terms box is still unticked here, but its error has to wait for the next submit: mending
    // one field must not start a new validation.
    QTest::keyClick(screen->adultBox(), Qt::Key_Space);
    EXPECT_EQ(shownAt(), QStringList());
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(LoginTest, APendingInvitationShowsItsBusinessAndOpensSignUp) {
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", "b1"}, {"name", "Bodega Sol"}}}));
    // The code is registered with dashes and stored below without them, so the lookup has to treat
    // both spellings as the same code. The expiry is counted from the backend's clock, not from
    // the system time.
    addInvite(backend, QStringLiteral("b1"), QStringLiteral("ABCD-EFGH-2345"),
              backend.clock().now().addDays(7));
    setValue(kv::pendingInvite.name(), QStringLiteral("ABCDEFGH2345"));
    open();
    EXPECT_EQ(screen->inviteName(), QStringLiteral("Bodega Sol"));
    EXPECT_TRUE(screen->isSignUp());

    screen->removeInvite();
    EXPECT_FALSE(screen->inviteName());
    EXPECT_TRUE(screen->isSignUp()) << "removing the banner keeps the mode";
    EXPECT_EQ(value(kv::pendingInvite.name()), QString());
}

TEST_F(LoginTest, AnUnknownInvitationShowsNoBanner) {
    setValue(kv::pendingInvite.name(), QStringLiteral("ZZZZZZZZZZZZ"));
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

TEST_F(LoginTest, TheBrandWedgesNeverRunUnderTheBrandTexts) {
    // A laptop's window, a short one and a tall one: the wedges shrink to the room the texts leave them.
    for (const QSize size : {QSize(1280, 720), QSize(1000, 560), QSize(1366, 1000)}) {
        open(size.width(), size.height());
        auto* panel = screen->findChild<QWidget*>(QStringLiteral("brandPanel"));
        auto* wedges = screen->findChild<QWidget*>(QStringLiteral("brandWedges"));
        ASSERT_TRUE(panel && wedges);
        QApplication::processEvents();
        int textsBottom = 0;
        // Labels may sit inside nested widgets, so each visible one has its bottom edge mapped
        // into the panel's coordinates before the lowest is taken.
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->isVisible())
                textsBottom = std::max(textsBottom, label->mapTo(panel, QPoint(0, label->height())).y());
        if (wedges->isVisible())
            EXPECT_GE(wedges->y(), textsBottom) << size.width() << "x" << size.height();
        // QRect::bottom() is top + height - 1, so on a panel 720 pixels high, touching the bottom
        // edge means 719.
        EXPECT_EQ(wedges->geometry().bottom(), panel->height() - 1)
            << "they stand on the panel's bottom edge";
    }
    open(1366, 1000);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("brandWedges"))->height(), 230)
        << "a tall window shows them whole";
}

TEST_F(LoginTest, OpeningPromptsAnUpdateUnlessItWasPostponed) {
    const struct {
        const char* name;
        bool mandatory;
        bool snoozed;
        bool checkFails;
        // The log shows the order of decisions: the check comes first, a postponement is looked up
        // for an optional update, and a mandatory one goes straight to the prompt. A failed check
        // ends the sequence.
        QStringList calls;
    } cases[] = {
        {"offer", false, false, false, {"check", "snoozed 20261209", "prompt 20261209"}},
        {"postponed", false, true, false, {"check", "snoozed 20261209"}},
        {"mandatory, postponed", true, true, false, {"check", "prompt 20261209"}},
        {"release server down", false, false, true, {"check"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing passes this object to the screen, so constructing it is what puts it in use; it
        // has to exist before open(), which triggers the check.
        FakeUpdateService updates;
        updates.available = AppUpdate{20261209, QStringLiteral("0.27.0"), c.mandatory};
        updates.snoozed = c.snoozed;
        updates.checkFails = c.checkFails;
        open();
        EXPECT_EQ(updates.calls, c.calls);
        EXPECT_EQ(message(), QString()) << "the check on opening is quiet";
    }
}

TEST_F(LoginTest, SearchingForUpdatesTellsWhatTheReleaseServerSaid) {
    const QString upToDate = QStringLiteral("Versión instalada: 0.26.0 (build 20261208)\nÚltima publicada: ");
    const struct {
        const char* name;
        // Null: this platform's own service.
        std::function<void(FakeUpdateService&)> setUp;
        QString title;
        QString text;
        int prompts;
    } cases[] = {
        {"this platform, a build without a release feed address",
         {},
         QStringLiteral("No se pudo consultar"),
         QStringLiteral("Revisa la conexión a internet e inténtalo de nuevo."),
         0},
        {"this build is the latest published",
         [](FakeUpdateService& u) {
             u.publishedBuild = 20261208;
             u.publishedVersion = QStringLiteral("0.26.0");
         },
         QStringLiteral("Estás al día"), upToDate + QStringLiteral("0.26.0 (build 20261208)"), 0},
        {"a later build published without an offer",
         [](FakeUpdateService& u) {
             u.publishedBuild = 20261209;
             u.publishedVersion = QStringLiteral("0.27.0");
         },
         QStringLiteral("Hay una versión nueva"),
         upToDate +
             QStringLiteral("0.27.0 (build 20261209)\n\nEn Linux, Verallo se actualiza con los paquetes del "
                            "sistema."),
         0},
        {"release server down", [](FakeUpdateService& u) { u.checkFails = true; },
         QStringLiteral("No se pudo consultar"),
         QStringLiteral("Revisa la conexión a internet e inténtalo de nuevo."), 0},
        {"an offer",
         [](FakeUpdateService& u) {
             u.available = AppUpdate{20261209, QStringLiteral("0.27.0"), false};
         },
         QString(), QString(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FakeUpdateService> updates;
        if (c.setUp)
            c.setUp(updates.emplace());
        open();
        // What the check on opening did is another test's matter.
        if (updates)
            updates->prompts = 0;
        press(buttonIn(screen.get(), QStringLiteral("Buscar actualizaciones")));
        EXPECT_EQ(message(), QString()) << "the searching bar goes once the answer is in";
        if (updates)
            EXPECT_EQ(updates->prompts, c.prompts);
        // An empty title marks the row where the service makes the offer itself, counted in
        // prompts, so the screen must not add a dialog of its own.
        if (c.title.isEmpty()) {
            EXPECT_EQ(dialog(), nullptr);
            continue;
        }
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        QStringList texts;
        for (auto* label : dialog()->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.title)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(c.text)) << texts.join(u'|').toStdString();
        auto* close = dialog()->findChild<QPushButton*>(QStringLiteral("close"));
        ASSERT_NE(close, nullptr);
        close->click();
        ASSERT_TRUE(runUntil([&] {
            // deleteLater() takes effect when control returns to the event loop, which a test body
            // does not do by itself, so the deletion is pushed through here. Until then dialog()
            // could still find the closed one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog() == nullptr;
        }));
    }
}

TEST_F(LoginTest, ATypedInvitationCodeIsKeptAndLookedUp) {
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", "b1"}, {"name", "Bodega Sol"}}}));
    addInvite(backend, QStringLiteral("b1"), QStringLiteral("ABCDEFGH2345"),
              backend.clock().now().addDays(7));
    open();
    // Types `typed` into the code dialog and waits for `settled`.
    const auto typeCode = [&](const QString& typed, const std::function<bool()>& settled) {
        screen->typeCode();
        ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
        auto* field = dialog()->findChild<QLineEdit*>(QStringLiteral("code"));
        ASSERT_NE(field, nullptr);
        field->setText(typed);
        auto* accept = dialog()->findChild<QPushButton*>(QStringLiteral("continue"));
        ASSERT_NE(accept, nullptr);
        accept->click();
        ASSERT_TRUE(runUntil(settled)) << typed.toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Without the dash six characters remain, short of the required twelve, so the code is refused
    // before it is stored and the key still reads as nullopt below.
    typeCode(QStringLiteral("abc-123"), [&] { return !message().isEmpty(); });
    EXPECT_EQ(message(), QStringLiteral("El código debe tener 12 letras y números."));
    // The bar's lifetime runs on the fake clock, so ten seconds pass at once.
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(message(), QString()) << "the bar closes itself";
    EXPECT_EQ(value(kv::pendingInvite.name()), std::nullopt);

    // With dashes removed and letters in upper case this gives twelve characters, so it passes the
    // format check and is stored, and then the lookup fails. Waiting for the exact text keeps
    // another bar from ending the wait early.
    typeCode(QStringLiteral("zzzz-zzzz-zzzz"), [&] {
        return message() ==
               QStringLiteral("No se pudo comprobar el código: revisa la conexión o pide uno nuevo.");
    });
    EXPECT_EQ(value(kv::pendingInvite.name()), QStringLiteral("ZZZZZZZZZZZZ")) << "the code stays stored";
    EXPECT_FALSE(screen->inviteName());

    typeCode(QStringLiteral("abcd-efgh-2345"), [&] { return screen->inviteName().has_value(); });
    EXPECT_EQ(screen->inviteName(), QStringLiteral("Bodega Sol"));
    EXPECT_TRUE(screen->isSignUp());
    EXPECT_EQ(value(kv::pendingInvite.name()), QStringLiteral("ABCDEFGH2345"));
}

// Whoever handed the database over may let go of it, and the screen may be closed, while its opening reads
// are still out on the database's worker: nothing may touch a freed database or screen, and once the screen
// is closed nothing keeps the database alive.
TEST_F(LoginTest, ClosingTheScreenOrDroppingTheDatabaseWhileAReadIsOutIsHarmless) {
    // Differs from kEmail so that the value read on opening cannot be mistaken for the one stored
    // by the later sign-in.
    const QString kStoredEmail = QStringLiteral("luis@example.com");
    const struct {
        const char* name;
        bool closeScreen;
        bool dropDatabase;
    } cases[] = {
        {"screen closed", true, false},
        {"database dropped", false, true},
        {"screen closed and database dropped", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        setValue(kv::rememberEmail.name(), kStoredEmail);
        const std::weak_ptr<AppDatabase> watched = database;

        // The constructor sends the first read; no event has been handled yet, so its answer is still out.
        screen = std::make_unique<LoginScreen>(containerOver(database), LoginScreenOptions{true, {}});
        if (c.closeScreen)
            screen.reset();
        if (c.dropDatabase) {
            // Both shares held outside the screen go: the fixture's pointer and the copy inside
            // the container. From here on the screen must not reach back into the container.
            database.reset();
            container.reset();
        }

        if (!c.closeScreen) {
            screen->show();
            ASSERT_TRUE(runUntil([&] { return screen->isOpened(); }));
            EXPECT_EQ(screen->emailField()->text(), kStoredEmail);
            // The screen's share still serves a whole sign-in, remembered choice included.
            fill(kEmail, kPassword);
            submitAndWait();
            EXPECT_TRUE(signedIn());
            // lock() takes a temporary share; it ends with this block, before the owners are
            // counted.
            const auto kept = watched.lock();
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(await(kept->getValue(kv::rememberEmail.name())), kEmail);
            await(client->auth().signOut());
            screen.reset();
        }
        // Whoever handed the database over lets go of it with the screen.
        container.reset();
        // Closing the screen alone leaves the fixture's own pointer, so 1 is expected; in the two
        // rows that dropped it, 0. The count is awaited because a read still in flight may hold a
        // share until the worker has answered.
        const long expectedOwners = database ? 1 : 0;
        EXPECT_TRUE(runUntil([&] { return watched.use_count() == expectedOwners; }))
            << "owners left: " << watched.use_count();
        database.reset();
        ASSERT_TRUE(runUntil([&] { return watched.expired(); }));
    }
}
