#pragma once

#include "core/async/cancel_handle.h"
#include "core/async/single_flight.h"
#include "core/backend/api_session.h"
#include "core/backend/backend_errors.h"
#include "core/backend/http_answer.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace verallo {

class BackendClient;
class GoogleIdTokenSource;
class SecureSessionStore;

// The signed-in session and the authentication endpoints. Hands every authorised request a valid access
// token, renewing the session shortly before it expires and once after a 401, with one refresh shared by all
// who need it at the same moment.
class BackendAuth {
public:
    static inline const QString kTermsVersion = QStringLiteral("2026-11-25");

    BackendAuth(BackendClient& client, std::shared_ptr<SecureSessionStore> store,
                std::shared_ptr<GoogleIdTokenSource> googleIdTokens);
    ~BackendAuth();

    // Takes the saved session, if it can be read; no event.
    QCoro::Task<void> restore();
    const std::optional<ApiSession>& currentSession() const { return m_session; }

    // The token to send, or none when signed out; renews the session first when 60 s or less are left.
    QCoro::Task<std::optional<QString>> validAccessToken();
    // One refresh at a time; true when the session was renewed.
    SharedFuture<bool> refresh();
    // After a 401 to a request that carried `token`: whether a retry makes sense.
    QCoro::Task<bool> refreshAfter401(QString token);

    // `listener` is called once at once, then after every change of session.
    // Destroying the handle stops the calls.
    [[nodiscard]] CancelHandle onAuthStateChange(std::function<void()> listener);

    // A step that must have ended before a new session is stored and announced (what the user chose about
    // it, on its way to the disk): run once the service's answer is in, whatever it says; not run when no
    // answer comes.
    using BeforeSession = std::function<QCoro::Task<void>()>;
    QCoro::Task<ApiSession> signInWithPassword(QString email, QString password, BeforeSession before = {});
    // None when the service wants the address confirmed first.
    QCoro::Task<std::optional<ApiSession>> signUp(QString email, QString password, BeforeSession before = {});
    // None when the user backs out of the Google account choice.
    QCoro::Task<std::optional<ApiSession>> signInWithGoogle(std::optional<QString> acceptedTermsVersion = {});
    // A fresh id token of the Google account the user picks now, to confirm that it is them (nothing is
    // signed in with it); none when the user backs out. Raises where the platform has no Google sign-in.
    QCoro::Task<std::optional<QString>> googleIdToken();
    QCoro::Task<void> resetPasswordForEmail(QString email);
    QCoro::Task<ApiSession> verifyOTP(QString email, QString token);
    QCoro::Task<ApiUser> updateUser(UserAttributes attributes);
    // Always ends signed out, whatever the server and the hook do.
    QCoro::Task<void> signOut();

    // Password recovery without touching the signed-in state: the session a recovery code gives is handed to
    // the caller only, never stored nor announced, so nothing reacts to a sign-in halfway through the flow.
    QCoro::Task<ApiSession> verifyRecoveryCode(QString email, QString token);
    // Sets the password of the account of `session` (one that `verifyRecoveryCode` gave).
    QCoro::Task<void> updatePasswordWith(ApiSession session, QString password);
    // Ends `session` on the server (at most 5 s); never raises.
    QCoro::Task<void> revokeSession(ApiSession session);

    // A step run (at most 4 s) before signing out while the session still exists.
    void setSignOutHook(std::function<QCoro::Task<void>()> hook) { m_signOutHook = std::move(hook); }

    // The AuthException an error answer of the authentication service stands for.
    static AuthException errorOf(const HttpAnswer& answer);

private:
    QCoro::Task<bool> refreshNow();
    QCoro::Task<ApiSession> sessionFrom(HttpAnswer answer, BeforeSession before = {});
    QCoro::Task<void> setSession(std::optional<ApiSession> session);
    void emitState();
    qint64 nowSeconds() const;

    BackendClient& m_client;
    std::shared_ptr<SecureSessionStore> m_store;
    std::optional<ApiSession> m_session;
    SingleFlight<bool> m_refresh;
    // The refresh token whose refresh was sent and never answered: the server may have spent it.
    std::optional<QString> m_spentRefreshToken;
    std::shared_ptr<std::map<int, std::function<void()>>> m_listeners;
    int m_nextListener = 0;
    std::shared_ptr<GoogleIdTokenSource> m_googleIdTokens;
    std::optional<QString> m_keptIdToken;
    std::function<QCoro::Task<void>()> m_signOutHook;
};

} // namespace verallo
