#pragma once

#include "features/auth/ui/auth_messages.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;
class ProviderContainer;

// What a sign-in, a sign-up or a Google attempt of the form ended in.
struct SignInOutcome {
    enum class Kind {
        // Refused before anything was sent: the flow's error says why, and the fields shake.
        Refused,
        // Another attempt of the form is still running: nothing was done.
        Busy,
        // The session is stored; the route guard moves on.
        SignedIn,
        // A sign-up met an account of that e-mail: the form is back in sign-in mode.
        ExistingAccount,
        // The password was refused: the help card shows the rejected code, and the fields shake.
        PasswordRejected,
        // The Google road answered that it is not available: it is not offered any more.
        GoogleHidden,
        // The user did not accept the terms of a new Google account.
        TermsDeclined,
        // Anything else went wrong.
        Failed,
    };
    Kind kind = Kind::Failed;
    // What the message bar says; empty when it says nothing.
    QString message;
    // Where a refusal shows: at that part of the form, or under the fields when none.
    SignInField field = SignInField::None;
};

// The sign-in and sign-up form without its widgets: its state (mode, choices, error and the part of the form
// it belongs to, rejected password, invitation), the reading and writing of the remembered choices and the
// requests. An error goes as soon as the user mends its part of the form. Every change of state is announced
// with changed(). It never navigates: a stored session moves the route guard on.
class SignInFlow : public QObject {
    Q_OBJECT
public:
    // Asks the user to accept the terms of a new Google account; true when accepted.
    using TermsQuestion = std::function<QCoro::Task<bool>()>;

    // Reads the backend client and the database of `container` once; it keeps its own share of the
    // database across its waits. `googleAvailable`: whether the platform has a Google account sign-in.
    SignInFlow(ProviderContainer& container, bool googleAvailable, QObject* parent = nullptr);
    ~SignInFlow() override;

    bool isSignUp() const { return m_signUp; }
    bool isBusy() const { return m_busy; }
    bool remember() const { return m_remember; }
    bool adult() const { return m_adult; }
    bool acceptedTerms() const { return m_acceptedTerms; }
    // The Google road is offered: the platform has it and it did not answer that it is unavailable.
    bool showGoogle() const { return m_googleAvailable && !m_googleHidden; }
    // The count of shakes asked for so far; each refusal adds one.
    int shakeCount() const { return m_shakeCount; }
    const std::optional<QString>& error() const { return m_error; }
    // The part of the form the error is about.
    SignInField errorField() const { return m_errorField; }
    // "invalid_credentials" or "password_invalidated" after a refused password, in sign-in mode.
    const std::optional<QString>& rejectedCode() const { return m_rejectedCode; }
    // The business of the kept invitation.
    const std::optional<QString>& inviteName() const { return m_inviteName; }
    // The help card shows: sign-in mode after a refused password.
    bool showsHelp() const { return !m_signUp && m_rejectedCode.has_value(); }

    BackendClient& client() const { return m_client; }
    const std::shared_ptr<AppDatabase>& database() const { return m_database; }

    void setSignUp(bool signUp);
    // "Crear una cuenta nueva" / "Ya tengo cuenta": the other mode, without the help card. The error stays
    // unless it is about a box the new mode does not show.
    void switchMode();
    void setRemember(bool remember);
    void setAdult(bool adult);
    void setAcceptedTerms(bool accepted);
    // The user changed the e-mail or the password: an error about that field goes once the field is right.
    void emailEdited(const QString& email);
    void passwordEdited(const QString& password);
    // After a password recovery: the help card goes.
    void clearRejection();

    // The remembered e-mail (none when empty or unreadable); also takes the remembered choice to stay
    // signed in (on unless "0").
    QCoro::Task<std::optional<QString>> loadRemembered();
    // The business of the kept invitation code, if any; a name switches to sign-up. Failures are silent.
    QCoro::Task<void> loadInvite();
    // Keeps `code` as the pending invitation and looks it up; whether its business was found.
    QCoro::Task<bool> useInviteCode(QString code);
    // Forgets the kept invitation; the mode stays.
    void removeInvite();

    // "Entrar" / "Crear cuenta" with the trimmed `email` and `password`.
    QCoro::Task<SignInOutcome> submit(QString email, QString password);
    // "Continuar con Google"; `askTerms` is asked when the account is new.
    QCoro::Task<SignInOutcome> google(TermsQuestion askTerms);

signals:
    void changed();

private:
    QCoro::Task<SignInOutcome> send(QString email, QString password, bool signUp, bool remember);
    QCoro::Task<SignInOutcome> signInWithGoogle(bool signUp, TermsQuestion askTerms);
    SignInOutcome refuse(const FormProblem& problem);
    void clearErrorOf(SignInField field);
    void setBusy(bool busy);

    BackendClient& m_client;
    std::shared_ptr<AppDatabase> m_database;
    bool m_googleAvailable;

    bool m_busy = false;
    bool m_googleHidden = false;
    bool m_signUp = false;
    int m_shakeCount = 0;
    std::optional<QString> m_error;
    SignInField m_errorField = SignInField::None;
    std::optional<QString> m_rejectedCode;
    bool m_remember = true;
    bool m_acceptedTerms = false;
    bool m_adult = false;
    std::optional<QString> m_inviteName;
};

} // namespace verallo
