/*
 * Holds the state of the sign-in and sign-up form and runs its requests, without drawing anything.
 * The setters change a member and emit changed(). submit() and google() check the input, mark the
 * flow busy, hand over to send() or signInWithGoogle() and return an outcome telling the form what
 * to show. Those two inner coroutines set members without emitting; the setBusy(false) after them
 * announces everything at once. The flow may be destroyed during a wait, so the coroutines test a
 * QPointer before using members again and hold their own share of the database.
 */
#include "features/auth/ui/sign_in_flow.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/auth/auth_keys.h"
#include "features/auth/ui/auth_messages.h"
#include "features/team/data/invites.h"

#include <QPointer>

#include <utility>

namespace verallo {

namespace {

// The wording stays conditional, so it does not state that the address has an account.
QString existingAccountText() {
    return QStringLiteral("Si ese correo ya tenía una cuenta, inicia sesión con tu contraseña o usa "
                          "«¿Olvidaste tu contraseña?». Te enviamos un aviso.");
}

// The code of a refused password, or none for any other failure.
std::optional<QString> rejectedPasswordCode(const std::exception_ptr& failure) {
    // Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null,
    // so this is called only after a failure.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& error) {
        if (isPasswordRejected(error))
            return error.code();
    } catch (...) {
        // Any other failure is told with its message, not with the help card.
    }
    return std::nullopt;
}

bool isGoogleUnavailable(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AuthException& error) {
        // Only an AuthException with status 503 counts; a network error or any other type gives
        // false. As above, `failure` must not be null.
        return error.statusCode() == HttpStatus::ServiceUnavailable;
    } catch (...) {
        return false;
    }
}

} // namespace

// The client is kept as a reference and must outlive the flow, while the database is kept as a
// shared pointer.
SignInFlow::SignInFlow(ProviderContainer& container, bool googleAvailable, QObject* parent)
    : QObject(parent), m_client(*container.read(backendProvider)),
      m_database(container.read(databaseProvider)), m_googleAvailable(googleAvailable) {}

SignInFlow::~SignInFlow() = default;

void SignInFlow::setSignUp(bool signUp) {
    m_signUp = signUp;
    emit changed();
}

void SignInFlow::switchMode() {
    m_signUp = !m_signUp;
    // A rejected password belongs to the sign-in form, so it is dropped on any switch. Errors on
    // the e-mail or password stay, because both modes have those fields.
    m_rejectedCode.reset();
    // The boxes of a sign-up are not shown for a sign-in: what was said about them goes with them.
    if (!m_signUp && (m_errorField == SignInField::Adult || m_errorField == SignInField::Terms)) {
        m_error.reset();
        m_errorField = SignInField::None;
    }
    emit changed();
}

void SignInFlow::clearErrorOf(SignInField field) {
    // An error that belongs to another field stays, and nothing is emitted.
    if (!m_error || m_errorField != field)
        return;
    m_error.reset();
    m_errorField = SignInField::None;
    emit changed();
}

void SignInFlow::emailEdited(const QString& email) {
    // The error goes once the text passes the check, not at the first keystroke.
    if (!textProblem(SignInField::Email, email))
        clearErrorOf(SignInField::Email);
}

void SignInFlow::passwordEdited(const QString& password) {
    if (!textProblem(SignInField::Password, password))
        clearErrorOf(SignInField::Password);
}

void SignInFlow::setRemember(bool remember) {
    if (remember == m_remember)
        return;
    m_remember = remember;
    emit changed();
}

void SignInFlow::setAdult(bool adult) {
    if (adult == m_adult)
        return;
    m_adult = adult;
    emit changed();
    // Ticking the box clears its error, but unticking raises none; that waits for submit() or
    // google().
    if (adult)
        clearErrorOf(SignInField::Adult);
}

void SignInFlow::setAcceptedTerms(bool accepted) {
    if (accepted == m_acceptedTerms)
        return;
    m_acceptedTerms = accepted;
    emit changed();
    if (accepted)
        clearErrorOf(SignInField::Terms);
}

void SignInFlow::clearRejection() {
    m_rejectedCode.reset();
    emit changed();
}

void SignInFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

// For problems found before any request. The outcome's text is empty because the message is in
// m_error, tied to the field at fault.
SignInOutcome SignInFlow::refuse(const FormProblem& problem) {
    m_error = problem.text;
    m_errorField = problem.field;
    ++m_shakeCount;
    emit changed();
    return {SignInOutcome::Kind::Refused, {}, problem.field};
}

QCoro::Task<std::optional<QString>> SignInFlow::loadRemembered() {
    QPointer<SignInFlow> self(this);
    // The flow's own share: the flow, and with it m_database, may be gone when a read answers.
    std::shared_ptr<AppDatabase> database = m_database;
    std::optional<QString> email, session;
    try {
        email = co_await database->getValue(kv::rememberEmail.name());
        // Skips the second read when the flow is already gone.
        if (self)
            session = co_await database->getValue(kv::rememberSession.name());
    } catch (...) {
        qCWarning(lcAuth, "the remembered choices could not be read: %s",
                  qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self)
        co_return std::nullopt;
    // Anything but a stored "0" means remember, so a first start or a failed read gives true. If
    // only the second read failed, the e-mail from the first is still returned.
    m_remember = session != QStringLiteral("0");
    emit changed();
    if (email && !email->isEmpty())
        co_return email;
    co_return std::nullopt;
}

// Looks up the name behind the stored invitation code and, if there is one, turns the form to
// sign-up.
QCoro::Task<void> SignInFlow::loadInvite() {
    QPointer<SignInFlow> self(this);
    BackendClient& client = m_client;
    std::shared_ptr<AppDatabase> database = m_database;
    std::optional<QString> name;
    try {
        const auto code = co_await database->getValue(kv::pendingInvite.name());
        // An empty code means no invitation: removeInvite() writes an empty value instead of
        // deleting the entry.
        if (self && code && !code->isEmpty())
            name = co_await verallo::inviteName(client, *code);
    } catch (...) {
        // The banner is a courtesy: without an answer the form simply shows none.
        qCInfo(lcAuth, "the kept invitation could not be looked up: %s",
               qUtf8Printable(errorLogText(std::current_exception())));
        name.reset();
    }
    if (!self || !name)
        co_return;
    m_inviteName = name;
    m_signUp = true;
    emit changed();
}

QCoro::Task<bool> SignInFlow::useInviteCode(QString code) {
    QPointer<SignInFlow> self(this);
    std::shared_ptr<AppDatabase> database = m_database;
    try {
        co_await database->setValue(kv::pendingInvite.name(), code);
    } catch (...) {
        qCWarning(lcAuth, "the invitation code could not be kept: %s",
                  qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self)
        co_return false;
    // Reads the code back from the database, so a typed code and one kept from before take the
    // same path. The flow may go away during this wait too, which is why `self` is tested again in
    // the result.
    co_await loadInvite();
    co_return self&& m_inviteName.has_value();
}

void SignInFlow::removeInvite() {
    // The write is not waited for; the form loses the invitation at once and a failed write is
    // left to the helper.
    fireAndForget(m_database->setValue(kv::pendingInvite.name(), QString()), lcDatabase(),
                  QStringLiteral("forgetting the invitation"));
    m_inviteName.reset();
    emit changed();
}

// A second call while one is running returns Busy and changes nothing. Invalid input is refused
// before any request or write to the database.
QCoro::Task<SignInOutcome> SignInFlow::submit(QString email, QString password) {
    if (m_busy)
        co_return SignInOutcome{SignInOutcome::Kind::Busy, {}};
    email = email.trimmed();
    const std::optional<FormProblem> invalid =
        m_signUp ? signupProblem(m_acceptedTerms, m_adult, email, password) : signinProblem(email, password);
    if (invalid)
        co_return refuse(*invalid);
    m_error.reset();
    m_errorField = SignInField::None;
    m_rejectedCode.reset();
    QPointer<SignInFlow> self(this);
    // The request leaves in this same turn, before the form shows itself busy: the user's wait starts with
    // the network's, not after a repaint.
    QCoro::Task<SignInOutcome> attempt = send(email, password, m_signUp, m_remember);
    setBusy(true);
    // `attempt` was started with copies of the mode and the remember choice, so changes made to
    // the form meanwhile do not affect it.
    const SignInOutcome outcome = co_await std::move(attempt);
    if (self)
        setBusy(false);
    co_return outcome;
}

// Stores the remember choice, signs in or up, and turns the result into an outcome. Every
// exception is caught on the way, so the caller gets failures as outcomes.
QCoro::Task<SignInOutcome> SignInFlow::send(QString email, QString password, bool signUp, bool remember) {
    QPointer<SignInFlow> self(this);
    BackendAuth& auth = m_client.auth();
    std::shared_ptr<AppDatabase> database = m_database;
    std::exception_ptr failure;
    bool existingAccount = false;
    bool localWriteFailed = false;
    // Handed to the database before the request leaves, so the choice stands even when the sign-in fails;
    // both in one commit. The request does not wait for the disk, the two run side by side; the session its
    // answer brings is stored only once the commit has ended, so that a crash never leaves a session kept
    // against the choice not to keep it.
    QCoro::Task<> stored = database->batch([&](Batch& batch) {
        // With `remember` off, an empty e-mail and "0" are written, which also overwrites what an
        // earlier sign-in stored.
        batch.insertOnConflictUpdate(database->keyValues,
                                     kv::rememberEmail.entry(remember ? email : QString()));
        batch.insertOnConflictUpdate(
            database->keyValues,
            kv::rememberSession.entry(remember ? QStringLiteral("1") : QStringLiteral("0")));
    });
    bool storedAwaited = false;
    const auto storedEnded = [&]() -> QCoro::Task<> {
        // A task can be consumed only once, yet this runs from inside the auth call and again
        // after it; the flag turns the later call into a no-op. The lambda refers to locals of
        // send(), so it must not be called after send() ends.
        if (std::exchange(storedAwaited, true))
            co_return;
        try {
            co_await std::move(stored);
        } catch (...) {
            // A file that cannot be written (damaged, read-only, disk full) must not keep the user out: the
            // sign-in goes on and the user is told.
            localWriteFailed = true;
            qCWarning(lcDatabase).noquote()
                << "the sign-in choices could not be stored:" << errorLogText(std::current_exception());
        }
    };
    try {
        if (!signUp) {
            co_await auth.signInWithPassword(email, password, storedEnded);
        } else {
            // A sign-up without a session is followed by a sign-in with the same data. If that is
            // refused as invalid credentials, the address is taken to belong to an existing
            // account; any other error counts as a failure.
            const std::optional<ApiSession> session = co_await auth.signUp(email, password, storedEnded);
            // A form that is gone has nobody left to sign in for.
            if (!session && self) {
                try {
                    co_await auth.signInWithPassword(email, password);
                } catch (const AuthException& error) {
                    if (error.code() != authCode::invalidCredentials)
                        throw;
                    existingAccount = true;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // When no answer came, the commit has not been waited for yet.
    co_await storedEnded();
    // Checked only after the commit has ended, so the choice is written even when the form is
    // gone.
    if (!self)
        co_return SignInOutcome{};
    // Must come before the success test: `failure` is empty in this case too, and the user would
    // be reported as signed in.
    if (existingAccount) {
        m_signUp = false;
        co_return SignInOutcome{SignInOutcome::Kind::ExistingAccount, existingAccountText()};
    }
    // A failed local write does not undo the sign-in; its notice travels with the SignedIn
    // outcome.
    if (!failure)
        co_return SignInOutcome{SignInOutcome::Kind::SignedIn,
                                localWriteFailed ? localDataText() : QString()};
    // A refused password counts only for a sign-in. It carries no text because m_rejectedCode
    // holds the reason; in a sign-up the same error ends as Failed with a message.
    if (const auto rejected = signUp ? std::nullopt : rejectedPasswordCode(failure)) {
        m_rejectedCode = rejected;
        ++m_shakeCount;
        co_return SignInOutcome{SignInOutcome::Kind::PasswordRejected, {}};
    }
    co_return SignInOutcome{SignInOutcome::Kind::Failed, authMessage(failure)};
}

QCoro::Task<SignInOutcome> SignInFlow::google(TermsQuestion askTerms) {
    if (m_busy)
        co_return SignInOutcome{SignInOutcome::Kind::Busy, {}};
    // Only a sign-up needs the boxes. The age box is reported first: with both empty the error
    // goes to Adult, with only the terms missing to Terms.
    if (m_signUp && !(m_adult && m_acceptedTerms))
        co_return refuse({m_adult ? SignInField::Terms : SignInField::Adult,
                          QStringLiteral("Para crear la cuenta con Google marca primero que tienes 18 años o "
                                         "más y aceptas los Términos y la Política de privacidad.")});
    m_error.reset();
    m_errorField = SignInField::None;
    setBusy(true);
    QPointer<SignInFlow> self(this);
    // The terms question is asked inside this call, so the flow stays busy while the user decides.
    const SignInOutcome outcome = co_await signInWithGoogle(m_signUp, std::move(askTerms));
    if (self)
        setBusy(false);
    co_return outcome;
}

// Makes up to two attempts. A sign-up sends the accepted terms version at once; a sign-in sends
// none, and if the server then requires the terms, the user is asked and the call is repeated with
// the version.
QCoro::Task<SignInOutcome> SignInFlow::signInWithGoogle(bool signUp, TermsQuestion askTerms) {
    QPointer<SignInFlow> self(this);
    BackendAuth& auth = m_client.auth();
    std::exception_ptr failure;
    bool termsRequired = false;
    try {
        co_await auth.signInWithGoogle(signUp ? std::optional<QString>(BackendAuth::kTermsVersion)
                                              : std::nullopt);
    } catch (const AuthException& error) {
        // Not kept as a failure, because the question below can still resolve it.
        termsRequired = error.code() == authCode::termsRequired;
        if (!termsRequired)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return SignInOutcome{};
    if (termsRequired) {
        bool accepted = false;
        // Without a question to ask, the terms count as declined.
        if (askTerms)
            accepted = co_await askTerms();
        if (!self)
            co_return SignInOutcome{};
        if (!accepted)
            co_return SignInOutcome{SignInOutcome::Kind::TermsDeclined, {}};
        try {
            co_await auth.signInWithGoogle(BackendAuth::kTermsVersion);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return SignInOutcome{};
    }
    if (!failure)
        co_return SignInOutcome{SignInOutcome::Kind::SignedIn, {}};
    if (isGoogleUnavailable(failure)) {
        // Nothing in the flow sets this back, so the button stays hidden for the flow's lifetime.
        // No shake is counted, as the user did nothing wrong.
        m_googleHidden = true;
        co_return SignInOutcome{SignInOutcome::Kind::GoogleHidden, {}};
    }
    ++m_shakeCount;
    co_return SignInOutcome{SignInOutcome::Kind::Failed, googleMessage(failure)};
}

} // namespace verallo
