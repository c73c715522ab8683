/*
 * Walks the password recovery sheet through its steps: ask for a code by e-mail, enter the code
 * with a new password, done. The helpers follow that order, so askCode() needs an open sheet and
 * typeReset() needs the step askCode() ends in. Verifying a code gives the sheet a session of its
 * own. Request counts and the sign-in listener show that this session is reused after a failed
 * change, ended on the server and kept apart from the client's signed-in state.
 */
#include "login_fixture.h"

#include "app/ui/labeled_field.h"
#include "features/auth/auth_keys.h"
#include "features/auth/ui/password_help_card.h"
#include "features/auth/ui/recover_password_sheet.h"

#include <QLineEdit>
#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

const QString kNewPassword = QStringLiteral("nueva clave 8");

class RecoverTest : public LoginTest {
protected:
    // Borrowed from the screen, not owned: closing the sheet or replacing the screen leaves this
    // pointer stale until openSheet() sets it again.
    RecoverPasswordSheet* sheet = nullptr;

    RecoverPasswordSheet& openSheet(const QString& typedEmail) {
        open();
        screen->emailField()->setText(typedEmail);
        screen->openRecover();
        sheet = screen->recoverSheet();
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    void waitIdle() {
        ASSERT_TRUE(runUntil([&] { return !sheet->isBusy(); }));
    }

    void askCode() {
        press(sheet->sendButton());
        waitIdle();
        ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset) << sheet->errorText().toStdString();
    }

    // Setting all three fields makes a call independent of what an earlier attempt left in them. A
    // retry meant to use untouched fields presses the change button directly instead.
    void typeReset(const QString& code, const QString& password, const QString& repeat) {
        sheet->codeField()->setText(code);
        sheet->passwordField()->setText(password);
        sheet->repeatField()->setText(repeat);
        press(sheet->changeButton());
        waitIdle();
    }
};

} // namespace

TEST_F(RecoverTest, TheWholeFlowStaysOnItsSheetAndNeverSignsAnybodyIn) {
    openSheet(QStringLiteral(" ") + kEmail);
    EXPECT_EQ(sheet->emailField()->text(), kEmail);
    askCode();
    const QString code = *backend.recoveryCode(kEmail);

    typeReset(code, kNewPassword, kNewPassword);

    ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Done) << sheet->errorText().toStdString();
    // SetUp() zeroes the counter after subscribing, so 0 means the listener heard nothing while
    // the code was verified, the password changed and the session ended.
    EXPECT_EQ(authChanges, 0) << "nothing saw a sign-in halfway";
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(value(kv::rememberEmail.name()), kEmail);
    // The verified code opened a session on the server; this logout closes it, so the user has to
    // sign in with the new password.
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")), 1);

    press(sheet->goSignInButton());
    // Runs the deferred deletion of the closed sheet now; after this line `sheet` must not be
    // used, and the test goes on with the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->recoverSheet(), nullptr);
    EXPECT_EQ(screen->emailField()->text(), kEmail);
    EXPECT_EQ(screen->passwordField()->text(), QString());
    EXPECT_FALSE(screen->rejectedCode());

    screen->passwordField()->setText(kNewPassword);
    submitAndWait();
    EXPECT_TRUE(signedIn());
}

TEST_F(RecoverTest, LocalChecksComeBeforeAnyRequest) {
    openSheet(QString());
    press(sheet->sendButton());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Escribe el correo con el que te registraste."));
    sheet->emailField()->setText(kEmail);
    askCode();
    // Asking for the code sent a request, so the log is emptied here to let the final check cover
    // the local checks alone.
    backend.clearLog();
    const struct {
        const char* code;
        const char* password;
        // In the last row the repeat has one extra trailing space, which shows that the two
        // passwords are compared untrimmed.
        const char* repeat;
        const char* expected;
        QLineEdit* (RecoverPasswordSheet::*at)() const;
    } cases[] = {
        {"12345", "12345678", "12345678", "Escribe los 6 números del código que llegó a tu correo.",
         &RecoverPasswordSheet::codeField},
        {"123456", "1234567", "1234567", "La contraseña nueva debe tener al menos 8 caracteres.",
         &RecoverPasswordSheet::passwordField},
        {"abcdef", "12345678", "12345678 ", "Las dos contraseñas no coinciden.",
         &RecoverPasswordSheet::repeatField},
    };
    const auto errorAt = [](QLineEdit* field) {
        // Relies on the labelled box being the direct parent of its line edit; with another widget
        // in between, the cast would give null.
        return qobject_cast<LabeledField*>(field->parentWidget())->error();
    };
    for (const auto& c : cases) {
        const int shakes = sheet->shakeCount();
        typeReset(QString::fromUtf8(c.code), QString::fromUtf8(c.password), QString::fromUtf8(c.repeat));
        EXPECT_EQ(sheet->errorText(), QString::fromUtf8(c.expected)) << c.code;
        EXPECT_EQ(sheet->shakeCount(), shakes + 1) << c.code;
        // Shown at the field at fault, and only there.
        QLineEdit* at = (sheet->*c.at)();
        EXPECT_EQ(errorAt(at), QString::fromUtf8(c.expected)) << c.code;
        for (QLineEdit* other : {sheet->codeField(), sheet->passwordField(), sheet->repeatField()})
            if (other != at)
                EXPECT_EQ(errorAt(other), QString()) << c.code;
    }
    // Mending that field takes the error away.
    QTest::keyClick(sheet->repeatField(), Qt::Key_Backspace);
    EXPECT_EQ(errorAt(sheet->repeatField()), QString());
    EXPECT_EQ(sheet->errorText(), QString());
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_EQ(sheet->codeField()->maxLength(), 8);
}

TEST_F(RecoverTest, AWrongCodeGetsItsOwnTextAndTheTypedFieldsStay) {
    openSheet(kEmail);
    askCode();
    typeReset(QStringLiteral("00000000"), kNewPassword, kNewPassword);
    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset);
    EXPECT_EQ(sheet->errorText(),
              QStringLiteral("Ese código no es correcto o ya caducó (dura 15 minutos y solo sirve una vez). "
                             "Revisa el último correo que te llegó o pide otro código abajo."));
    EXPECT_EQ(sheet->passwordField()->text(), kNewPassword);
    EXPECT_EQ(authChanges, 0);
}

TEST_F(RecoverTest, AFailedPasswordChangeLeavesNobodySignedInAndTheRetryNeedsNoNewCode) {
    openSheet(kEmail);
    askCode();
    // The last argument limits the fault to one answer, so the second attempt goes through.
    backend.addFault(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"),
                     Fault::answer(500, Json{{"msg", "Database error"}}, 1));
    typeReset(*backend.recoveryCode(kEmail), kNewPassword, kNewPassword);

    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset);
    EXPECT_FALSE(sheet->errorText().isEmpty());
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(authChanges, 0);

    // Pressing the button without retyping keeps the code that was already verified. The sheet
    // goes on with the session it kept, so the verify count stays at 1; a code that serves only
    // once could not be verified again.
    press(sheet->changeButton());
    waitIdle();
    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::Done) << sheet->errorText().toStdString();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/verify")), 1);
    EXPECT_FALSE(signedIn());
}

TEST_F(RecoverTest, AfterAFailedChangeAnotherCodeIsCheckedAgain) {
    openSheet(kEmail);
    askCode();
    const QString first = *backend.recoveryCode(kEmail);
    backend.addFault(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"),
                     Fault::answer(500, Json{{"msg", "Database error"}}, 1));
    typeReset(first, kNewPassword, kNewPassword);
    ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset);
    // The count goes 1, 2, 3: the first code, a different one that is refused, and the newly sent
    // one. Using the kept session for a changed code would leave it at 1.
    const auto verifications = [&] {
        return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/verify"));
    };
    ASSERT_EQ(verifications(), 1);

    // A code typed anew is the server's to judge, not the session kept from the first one.
    typeReset(QStringLiteral("99999999"), kNewPassword, kNewPassword);
    EXPECT_EQ(verifications(), 2);
    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset);
    EXPECT_TRUE(sheet->errorText().startsWith(QStringLiteral("Ese código no es correcto")))
        << sheet->errorText().toStdString();

    // A new code asked for after the failure is verified before the password is set.
    clock.advance(std::chrono::seconds(RecoverPasswordSheet::kCooldownSeconds));
    press(sheet->resendButton());
    waitIdle();
    const QString second = *backend.recoveryCode(kEmail);
    typeReset(second, kNewPassword, kNewPassword);
    EXPECT_EQ(verifications(), 3);
    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::Done) << sheet->errorText().toStdString();
    EXPECT_FALSE(signedIn());
}

TEST_F(RecoverTest, ClosingAfterAFailedChangeEndsTheKeptSessionOnTheServer) {
    openSheet(kEmail);
    askCode();
    backend.addFault(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"),
                     Fault::answer(500, Json::object()));
    typeReset(*backend.recoveryCode(kEmail), kNewPassword, kNewPassword);
    ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Reset);

    // Destroying the screen takes the sheet with it, while the client belongs to the fixture and
    // lives on, so it can still carry the logout.
    screen.reset();
    EXPECT_TRUE(runUntil(
        [&] { return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")) == 1; }));
}

TEST_F(RecoverTest, ASessionSetToBeForgottenLeavesTheRememberedEmailAlone) {
    // In the whole flow, where no choice is stored, finishing remembers the e-mail; with "0"
    // stored here it must not be written.
    setValue(kv::rememberSession.name(), QStringLiteral("0"));
    setValue(kv::rememberEmail.name(), QString());
    openSheet(kEmail);
    askCode();
    typeReset(*backend.recoveryCode(kEmail), kNewPassword, kNewPassword);
    ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Done);
    EXPECT_EQ(value(kv::rememberEmail.name()), QString());
}

TEST_F(RecoverTest, AnotherCodeWaitsSixtySecondsOnTheClock) {
    openSheet(kEmail);
    askCode();
    EXPECT_EQ(sheet->resendButton()->spec().label, QStringLiteral("Puedes pedir otro código en 60 s"));
    EXPECT_FALSE(sheet->resendButton()->isEnabledButton());

    // The remaining time is rounded up: after 0.5 s there are 59.5 s left and the text still says
    // 60.
    clock.advance(std::chrono::milliseconds(500));
    press(sheet->otherEmailButton());
    EXPECT_EQ(sheet->step(), RecoverPasswordSheet::Step::AskCode);
    press(sheet->sendButton());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("Puedes pedir otro código en 60 s."));
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover")), 1);

    // 0.5 s and 59.5 s make exactly 60 s, the moment a new code is allowed. The second request
    // restarts the wait, so 58 s later 2 s remain.
    clock.advance(std::chrono::milliseconds(59500));
    askCode();
    EXPECT_EQ(backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/recover")), 2);
    clock.advance(std::chrono::milliseconds(58000));
    EXPECT_EQ(sheet->resendButton()->spec().label, QStringLiteral("Puedes pedir otro código en 2 s"));
    EXPECT_FALSE(sheet->resendButton()->isEnabledButton());
    clock.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(sheet->resendButton()->spec().label, QStringLiteral("No me llegó: enviar otro código"));
    EXPECT_TRUE(sheet->resendButton()->isEnabledButton());
    EXPECT_EQ(clock.pendingTimers(), 0) << "the ticker stops at zero";
}

TEST_F(RecoverTest, TheSheetKeepsTheDatabaseItWasGivenWhenTheOwnerLetsGo) {
    openSheet(kEmail);
    askCode();
    const std::weak_ptr<AppDatabase> watched = database;
    // From here value() cannot be used, since it goes through the fixture's pointer, now null; the
    // stored e-mail is read through the watched pointer instead.
    database.reset();

    typeReset(*backend.recoveryCode(kEmail), kNewPassword, kNewPassword);

    ASSERT_EQ(sheet->step(), RecoverPasswordSheet::Step::Done) << sheet->errorText().toStdString();
    const auto kept = watched.lock();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(await(kept->getValue(kv::rememberEmail.name())), kEmail);
}
