/*
 * Holds the current session in memory, keeps a copy in the session store and tells listeners when
 * it changes. Sign-ins and refreshes send their request, then pass the answer to sessionFrom,
 * which parses it and hands it to setSession; that replaces m_session, writes the store and calls
 * the listeners, in that order. restore fills m_session directly, and the recovery calls leave it
 * alone. Other calls can change m_session during any co_await, so code that resumes has to look at
 * it again. The coroutines use this object after resuming, so it must outlive them.
 */
#include "core/backend/backend_auth.h"

#include "core/async/timeout.h"
#include "core/backend/backend_client.h"
#include "core/backend/google_id_token_source.h"
#include "core/backend/session_store.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/time/clock.h"

namespace verallo {

namespace {

// A session this close to its expiry is renewed before use.
constexpr qint64 kRefreshMarginSeconds = 60;
// signOut waits for the hook and then for the server, so these two limits add up to about 9 s
// before the local session ends.
constexpr Millis kSignOutHookLimit{4000};
constexpr Millis kLogoutLimit{5000};

// A key holding null is passed over like a missing one. The pointer refers into `object`, which
// must outlive it; null means that no key had a value.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

} // namespace

BackendAuth::BackendAuth(BackendClient& client, std::shared_ptr<SecureSessionStore> store,
                         std::shared_ptr<GoogleIdTokenSource> googleIdTokens)
    : m_client(client), m_store(std::move(store)),
      m_listeners(std::make_shared<std::map<int, std::function<void()>>>()),
      m_googleIdTokens(std::move(googleIdTokens)) {}

BackendAuth::~BackendAuth() = default;

// Rounds down to whole seconds, the unit of expiresAt: 1999 ms gives 1.
qint64 BackendAuth::nowSeconds() const {
    return appClock().nowMs() / 1000;
}

QCoro::Task<void> BackendAuth::restore() {
    std::optional<ApiSession> restored;
    try {
        if (auto text = co_await m_store->read()) {
            // The parser reads through iterators into `bytes`, so the buffer needs a name that
            // lasts through the call.
            const QByteArray bytes = text->toUtf8();
            restored = ApiSession::fromJson(Json::parse(bytes.constBegin(), bytes.constEnd()), nowSeconds());
        }
    } catch (...) {
        // An unreadable stored session counts as none: the user signs in again.
        qCWarning(lcAuth).noquote() << "stored session unreadable:" << errorLogText(std::current_exception());
        restored.reset();
    }
    // Set directly rather than through setSession, which would write the session back and call the
    // listeners. An expired session is accepted too: validAccessToken renews it on first use.
    m_session = std::move(restored);
}

QCoro::Task<std::optional<QString>> BackendAuth::validAccessToken() {
    if (!m_session)
        co_return std::nullopt;
    // With expiresAt at 1000, a call at 939 has 61 s left and uses the token as it is; a call at
    // 940 has 60 s left and refreshes first.
    if (m_session->expiresAt - nowSeconds() <= kRefreshMarginSeconds)
        co_await refresh();
    // The result of the refresh is not needed: a refused one has cleared m_session, while one that
    // got no answer has left the old token, which may still have some seconds to run.
    if (!m_session)
        co_return std::nullopt;
    // A copy: QCoro's co_return moves from what it is given, and the session must keep its token.
    co_return std::optional<QString>(m_session->accessToken);
}

// Callers share the running refresh because the refresh token is single-use: a second request with
// the same token could be refused and end the session.
SharedFuture<bool> BackendAuth::refresh() {
    return m_refresh.run([this] { return refreshNow(); });
}

QCoro::Task<bool> BackendAuth::refreshAfter401(QString token) {
    if (!m_session)
        co_return false;
    // Someone else has renewed the session since. When two requests sent with token A both get a
    // 401, the first refreshes to B; the second then finds B in place of A and can retry at once.
    if (m_session->accessToken != token)
        co_return true;
    co_return co_await refresh();
}

// Gives true only when a new session was read and set. A lost answer, a server error or an
// unreadable session leaves the current session in place and gives false; a plain refusal signs
// out.
QCoro::Task<bool> BackendAuth::refreshNow() {
    if (!m_session)
        co_return false;
    // The session this refresh renews, known by its refresh token. When it is no longer the current one by
    // the time the answer comes (signed out, or another user signed in), the answer is no concern of the
    // current.
    const QString refreshToken = m_session->refreshToken;
    // Compares refresh tokens rather than access tokens or users, so signing in again as the same
    // user also counts as a new session.
    const auto stillCurrent = [this, refreshToken] {
        return m_session && m_session->refreshToken == refreshToken;
    };
    HttpAnswer answer;
    try {
        // Sent once: Qt would send it again after a dropped connection, and the server, which may have spent
        // the single-use token on the first, would refuse the second.
        answer = co_await m_client.sendAnonymous(
            m_client.url(QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=refresh_token")),
            Json{{"refresh_token", sstr(refreshToken)}}, true);
    } catch (...) {
        qCInfo(lcAuth).noquote() << "token refresh not answered:" << errorLogText(std::current_exception());
        // Remembered just for the current session; a lost answer for a session already replaced
        // has no bearing on the next refusal.
        if (stillCurrent())
            m_spentRefreshToken = refreshToken;
        co_return false;
    }
    if (!stillCurrent()) {
        qCInfo(lcAuth) << "token refresh answered after the session changed: ignored";
        co_return false;
    }
    // A server error does not judge the token, so the session stays and a later call can try
    // again.
    if (answer.status.isServerError())
        co_return false;
    if (!answer.status.isError()) {
        bool renewed = false;
        try {
            // Stores and announces the new session as a sign-in does. If the answer cannot be
            // read, it throws before setSession and the old session remains.
            co_await sessionFrom(answer);
            renewed = true;
        } catch (...) {
            qCWarning(lcAuth).noquote()
                << "refreshed session unreadable:" << errorLogText(std::current_exception());
        }
        co_return renewed;
    }
    // The mark holds the token itself, so one left by an earlier session does not match and cannot
    // shield this one.
    if (m_spentRefreshToken == refreshToken) {
        // The server may have renewed the session on the attempt whose answer was lost, and now refuses the
        // token it already spent: that says nothing about the user's right to be signed in.
        qCWarning(lcAuth) << "token refresh refused after a lost answer: the session is kept";
        co_return false;
    }
    co_await setSession(std::nullopt);
    co_return false;
}

// Takes the first key with a value, in the order listed: {"error": "x", "error_description": "y"}
// gives the message "y" and no code. A body that is not an object leaves just the HTTP reason
// phrase and status.
AuthException BackendAuth::errorOf(const HttpAnswer& answer) {
    const Json body = BackendClient::decode(answer);
    if (!body.is_object())
        return AuthException(answer.reasonPhrase, answer.status);
    const Json* message = firstPresent(body, {"msg", "message", "error_description", "error"});
    const Json* code = firstPresent(body, {"error_code", "code"});
    return AuthException(message ? jsonText(*message) : answer.reasonPhrase, answer.status,
                         code ? std::optional<QString>(jsonText(*code)) : std::nullopt);
}

// `before` runs ahead of the status check, so it also runs for a refused sign-in. Errors are
// thrown before setSession is reached, which leaves the current session as it was.
QCoro::Task<ApiSession> BackendAuth::sessionFrom(HttpAnswer answer, BeforeSession before) {
    if (before)
        co_await before();
    if (answer.status.isError())
        throw errorOf(answer);
    const Json body = BackendClient::decode(answer);
    if (!body.is_object())
        throw FormatException(QStringLiteral("The session answer is not an object"));
    ApiSession session = ApiSession::fromJson(body, nowSeconds());
    co_await setSession(session);
    co_return session;
}

QCoro::Task<void> BackendAuth::setSession(std::optional<ApiSession> session) {
    // A refresh still in flight belongs to the session before: whoever needs one for this one starts their
    // own.
    if (!m_session || !session || m_session->refreshToken != session->refreshToken)
        m_refresh.forget();
    // Memory comes first, so a request that asks for a token while the store is still writing
    // already gets the new one.
    m_session = std::move(session);
    try {
        std::optional<QString> text;
        if (m_session)
            text = qstr(m_session->toJson().dump());
        co_await m_store->write(text);
    } catch (...) {
        // The session in memory stands; only the next start may not find it.
        qCWarning(lcAuth).noquote() << "session not stored:" << errorLogText(std::current_exception());
    }
    // Called after the write has ended or failed. Listeners get no argument and are expected to
    // read currentSession, which holds the new state by now.
    emitState();
}

void BackendAuth::emitState() {
    // A listener may unsubscribe (or subscribe) while being called: walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& entry : *m_listeners)
        ids.push_back(entry.first);
    // Holds the map itself, so it stays valid through the loop even if a listener destroys this
    // object.
    auto listeners = m_listeners;
    for (int id : ids) {
        // Looked up again for each id, as an earlier listener may have removed this one. A
        // listener added during the loop is not in `ids`; it had its first call when it
        // subscribed.
        auto it = listeners->find(id);
        if (it != listeners->end()) {
            // Called through a copy: a listener that drops its own handle erases its map entry,
            // which would destroy the function while it runs.
            auto listener = it->second;
            listener();
        }
    }
}

CancelHandle BackendAuth::onAuthStateChange(std::function<void()> listener) {
    // Ids only count up and are not handed out again, so an old handle cannot remove a newer
    // listener.
    const int id = m_nextListener++;
    (*m_listeners)[id] = listener;
    // Weak, so that a handle may outlive this object: lock() then gives nothing and there is
    // nothing to erase.
    std::weak_ptr<std::map<int, std::function<void()>>> weak = m_listeners;
    listener();
    return CancelHandle([weak, id] {
        if (auto listeners = weak.lock())
            listeners->erase(id);
    });
}

QCoro::Task<ApiSession> BackendAuth::signInWithPassword(QString email, QString password,
                                                        BeforeSession before) {
    const HttpAnswer answer = co_await m_client.sendAnonymous(
        m_client.url(QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=password")),
        Json{{"email", sstr(email)}, {"password", sstr(password)}});
    // The status is left to sessionFrom, because `before` has to run ahead of the error.
    co_return co_await sessionFrom(answer, std::move(before));
}

QCoro::Task<std::optional<ApiSession>> BackendAuth::signUp(QString email, QString password,
                                                           BeforeSession before) {
    const HttpAnswer answer = co_await m_client.sendAnonymous(
        m_client.url(QStringLiteral("/auth/v1/signup")),
        Json{{"email", sstr(email)},
             {"password", sstr(password)},
             {"data", Json{{"accepted_terms_version", sstr(kTermsVersion)}}}});
    // Run here and not passed on to sessionFrom: an answer without a session returns before
    // reaching it, and passing it on as well would run it twice.
    if (before)
        co_await before();
    if (answer.status.isError())
        throw errorOf(answer);
    const Json body = BackendClient::decode(answer);
    // An accepted sign-up without an access token means that no session exists yet, so the current
    // one is left alone.
    if (!body.is_object() || !body.contains("access_token") || body["access_token"].is_null())
        co_return std::nullopt;
    co_return co_await sessionFrom(answer);
}

QCoro::Task<std::optional<ApiSession>>
BackendAuth::signInWithGoogle(std::optional<QString> acceptedTermsVersion) {
    std::optional<QString> idToken;
    // A call with accepted terms follows one answered with 422 and reuses its id token, so the
    // user need not pick the account twice. A call without them ignores the kept token and asks
    // the source.
    if (acceptedTermsVersion)
        idToken = m_keptIdToken;
    if (!idToken)
        idToken = co_await m_googleIdTokens->idToken();
    // Cleared before sending: if this request fails, the next call starts with a fresh account
    // choice.
    m_keptIdToken.reset();
    if (!idToken)
        co_return std::nullopt;

    Json body{{"id_token", sstr(*idToken)}};
    if (acceptedTermsVersion)
        body["accepted_terms_version"] = sstr(*acceptedTermsVersion);
    const HttpAnswer answer =
        co_await m_client.sendAnonymous(m_client.url(QStringLiteral("/auth/google")), body);
    // Must come before sessionFrom, which throws on this status.
    if (answer.status == HttpStatus::UnprocessableEntity)
        m_keptIdToken = idToken;
    co_return co_await sessionFrom(answer);
}

QCoro::Task<std::optional<QString>> BackendAuth::googleIdToken() {
    // The source is shared: it stays while the account picker is open, whatever becomes of the caller.
    const std::shared_ptr<GoogleIdTokenSource> source = m_googleIdTokens;
    co_return co_await source->idToken();
}

QCoro::Task<void> BackendAuth::resetPasswordForEmail(QString email) {
    const HttpAnswer answer = co_await m_client.sendAnonymous(
        m_client.url(QStringLiteral("/auth/v1/recover")), Json{{"email", sstr(email)}});
    if (answer.status.isError())
        throw errorOf(answer);
}

// Signs in with the recovery code: sessionFrom stores and announces the session.
// verifyRecoveryCode sends the same request but leaves the signed-in state alone.
QCoro::Task<ApiSession> BackendAuth::verifyOTP(QString email, QString token) {
    const HttpAnswer answer = co_await m_client.sendAnonymous(
        m_client.url(QStringLiteral("/auth/v1/verify")),
        Json{{"type", "recovery"}, {"email", sstr(email)}, {"token", sstr(token)}});
    co_return co_await sessionFrom(answer);
}

QCoro::Task<ApiUser> BackendAuth::updateUser(UserAttributes attributes) {
    Json body{{"password", attributes.password ? Json(sstr(*attributes.password)) : Json(nullptr)}};
    if (attributes.idToken)
        body["id_token"] = sstr(*attributes.idToken);
    BackendClient::SendOptions options;
    options.jsonBody = std::move(body);
    const HttpAnswer answer =
        co_await m_client.send("PUT", m_client.url(QStringLiteral("/auth/v1/user")), std::move(options));
    if (answer.status.isError())
        throw errorOf(answer);
    const ApiUser user = ApiUser::fromJson(BackendClient::decode(answer));
    // Checked after the answer, since the session may have ended while the request was under way.
    if (m_session) {
        ApiUser kept = user;
        // An answer without app metadata would otherwise wipe the provider, and isGoogleOnly would
        // turn false. The caller still gets the user as the server sent it.
        if (kept.appMetadata.empty())
            kept.appMetadata = m_session->user.appMetadata;
        co_await setSession(m_session->withUser(kept));
    }
    co_return user;
}

// The hook and the server call come while m_session still exists, as both may need its token.
// Their failures are logged, and the session is cleared after them.
QCoro::Task<void> BackendAuth::signOut() {
    if (m_session) {
        if (m_signOutHook) {
            try {
                co_await timeout(m_signOutHook(), kSignOutHookLimit, appClock());
            } catch (...) {
                // Signing out never waits on what hangs off it.
                qCWarning(lcAuth).noquote()
                    << "sign-out hook failed:" << errorLogText(std::current_exception());
            }
        }
        try {
            AbortSwitch abort;
            BackendClient::SendOptions options;
            options.jsonBody = Json::object();
            // The request and the timeout get the same switch, which lets the time limit stop the
            // request too.
            options.abort = abort;
            co_await timeout(
                m_client.send("POST", m_client.url(QStringLiteral("/auth/v1/logout")), std::move(options)),
                kLogoutLimit, appClock(), abort);
        } catch (...) {
            // The local session ends anyway; the server's expires on its own.
            qCWarning(lcAuth).noquote()
                << "server sign-out failed:" << errorLogText(std::current_exception());
        }
    }
    // Outside the condition, so signing out without a session still clears the store and calls the
    // listeners.
    co_await setSession(std::nullopt);
}

QCoro::Task<ApiSession> BackendAuth::verifyRecoveryCode(QString email, QString token) {
    const HttpAnswer answer = co_await m_client.sendAnonymous(
        m_client.url(QStringLiteral("/auth/v1/verify")),
        Json{{"type", "recovery"}, {"email", sstr(email)}, {"token", sstr(token)}});
    if (answer.status.isError())
        throw errorOf(answer);
    const Json body = BackendClient::decode(answer);
    if (!body.is_object())
        throw FormatException(QStringLiteral("The session answer is not an object"));
    // Parsed here instead of in sessionFrom, which would make it the current session.
    co_return ApiSession::fromJson(body, nowSeconds());
}

QCoro::Task<void> BackendAuth::updatePasswordWith(ApiSession session, QString password) {
    BackendClient::SendOptions options;
    options.jsonBody = Json{{"password", sstr(password)}};
    // Names the token to use, so the request acts for the account of `session`, whoever is signed
    // in.
    options.bearer = session.accessToken;
    const HttpAnswer answer =
        co_await m_client.send("PUT", m_client.url(QStringLiteral("/auth/v1/user")), std::move(options));
    if (answer.status.isError())
        throw errorOf(answer);
}

// Acts on the session passed in and leaves m_session, the store and the listeners alone, unlike
// signOut.
QCoro::Task<void> BackendAuth::revokeSession(ApiSession session) {
    try {
        AbortSwitch abort;
        BackendClient::SendOptions options;
        options.jsonBody = Json::object();
        options.bearer = session.accessToken;
        options.abort = abort;
        co_await timeout(
            m_client.send("POST", m_client.url(QStringLiteral("/auth/v1/logout")), std::move(options)),
            kLogoutLimit, appClock(), abort);
    } catch (...) {
        // Best effort: the revoked session also expires on its own.
        qCWarning(lcAuth).noquote() << "session not revoked:" << errorLogText(std::current_exception());
    }
}

} // namespace verallo
