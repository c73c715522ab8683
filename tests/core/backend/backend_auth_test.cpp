/*
 * Covers the life of a signed-in session: reading it from the server's answer, refreshing its
 * token, saving and restoring it through the keystore, and ending it. The tests sign in against a
 * test backend, place faults on single endpoints, and then compare four views of the same state:
 * the client's current session, the saved copy in the keystore, the events given to listeners, and
 * the backend's request log. Time is the fixture's clock, so expiries, delays and limits are
 * reached by advancing it. Where the order of answers matters, a test waits until a request has
 * arrived before it moves the clock or changes the session.
 */
#include "core/backend/backend_auth.h"

#include "core/backend/backend_fixture.h"
#include "core/backend/google_id_token_source.h"
#include "support/backend/demo_shop.h"

#include <QDirIterator>
#include <QFile>

#include <limits>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;
using namespace std::chrono_literals;

namespace {

// A Google account sign-in that hands out a fixed token and counts how often it was asked.
class CountingGoogleSource : public GoogleIdTokenSource {
public:
    // Lets a test show that a retry did not ask for the Google account again.
    int asked = 0;
    QCoro::Task<std::optional<QString>> idToken() override {
        ++asked;
        co_return QStringLiteral("google-id-token-1");
    }
};

QCoro::Task<Json> awaitJson(FnFuture<Json> future) {
    co_return co_await future;
}

} // namespace

TEST(ApiSession, ExpiryComesFromExpiresAtElseExpiresInElseFifteenMinutes) {
    // The id is a number here on purpose: the session must carry it as the text 7.
    const Json user{{"id", 7}, {"email", "a@b.c"}};
    struct Row {
        Json extra;
        qint64 expected;
    };
    // The current time is 1000 in every row. expires_at wins over expires_in, so the first row
    // gives 5000; expires_in alone gives 1000 + 3600 = 4600; neither gives 1000 + 900 = 1900. The
    // huge values must be capped before they are converted or added, since they do not fit the
    // integer type or would overflow it. A negative lifetime counts as 0, and 1.5 is cut to 1,
    // giving 1001.
    const Row rows[] = {
        {Json{{"expires_at", 5000}, {"expires_in", 3600}}, 5000},
        {Json{{"expires_in", 3600}}, 1000 + 3600},
        {Json::object(), 1000 + 900},
        // Absurd expiries are held to at most a year from now (and never before 1970).
        {Json{{"expires_at", 1e300}}, 1000 + 366 * 24 * 3600},
        {Json{{"expires_at", std::numeric_limits<qint64>::max()}}, 1000 + 366 * 24 * 3600},
        {Json{{"expires_at", std::numeric_limits<quint64>::max()}}, 1000 + 366 * 24 * 3600},
        {Json{{"expires_at", -5}}, 0},
        {Json{{"expires_in", 1e300}}, 1000 + 366 * 24 * 3600},
        {Json{{"expires_in", std::numeric_limits<qint64>::max()}}, 1000 + 366 * 24 * 3600},
        {Json{{"expires_in", -1e300}}, 1000},
        {Json{{"expires_in", 1.5}}, 1001},
    };
    for (const Row& row : rows) {
        Json json{{"access_token", "a"}, {"refresh_token", "r"}, {"user", user}};
        // Lays the row's expiry fields over a session that is otherwise complete, so the expiry is
        // the only thing that varies.
        json.update(row.extra);
        const ApiSession session = ApiSession::fromJson(json, 1000);
        EXPECT_EQ(session.expiresAt, row.expected) << row.extra.dump();
        EXPECT_EQ(session.user.id, "7");
        // What toJson writes must read back as an equal session, because a saved session is
        // restored from such text.
        EXPECT_EQ(ApiSession::fromJson(session.toJson(), 1000), session);
    }
    // A session without a refresh token could not be renewed, so it is refused as a whole; the
    // next check does the same for a missing user.
    EXPECT_THROW(ApiSession::fromJson(Json{{"access_token", "a"}, {"user", user}}, 0), FormatException);
    EXPECT_THROW(ApiSession::fromJson(Json{{"access_token", "a"}, {"refresh_token", "r"}}, 0),
                 FormatException);
}

TEST(ApiUser, IsGoogleOnlyFollowsTheProvider) {
    EXPECT_TRUE(
        ApiUser::fromJson(Json{{"id", "u"}, {"app_metadata", {{"provider", "google"}}}}).isGoogleOnly());
    EXPECT_FALSE(
        ApiUser::fromJson(Json{{"id", "u"}, {"app_metadata", {{"provider", "email"}}}}).isGoogleOnly());
    // Without app_metadata the provider is unknown, and the answer is false instead of an error.
    EXPECT_FALSE(ApiUser::fromJson(Json{{"id", "u"}}).isGoogleOnly());
}

TEST(BackendAuthErrors, MessageAndCodePrecedence) {
    struct Row {
        QByteArray body;
        QString message;
        std::optional<QString> code;
    };
    // The message is the first usable one of msg, message, error_description and error, and the
    // status text if there is none or the body is not JSON. A null counts as absent, which is why
    // the fourth row falls through to error. error_code goes before code, and a numeric code turns
    // into text, 400 becoming "400".
    const Row rows[] = {
        {R"({"msg":"m","message":"x","error_code":"e","code":400})", "m", QString("e")},
        {R"({"message":"x","error_description":"d","code":"c"})", "x", QString("c")},
        {R"({"error_description":"d","error":"e"})", "d", std::nullopt},
        {R"({"msg":null,"error":"invalid_grant","code":400})", "invalid_grant", QString("400")},
        {R"({"other":1})", "Bad Request", std::nullopt},
        {"not json", "Bad Request", std::nullopt},
    };
    for (const Row& row : rows) {
        const AuthException error = BackendAuth::errorOf({400, "Bad Request", row.body});
        EXPECT_EQ(error.message(), row.message) << row.body.toStdString();
        EXPECT_EQ(error.code(), row.code) << row.body.toStdString();
        EXPECT_EQ(error.statusCode(), HttpStatus(400));
    }
}

using BackendAuthTest = BackendTest;

TEST_F(BackendAuthTest, DemoShopAccountSignsInAndAWrongPasswordGivesTheBackendsError) {
    const DemoShop shop = seedDemoShop(backend, "demo@verallo.test", "demo-password-1");
    const ApiSession session = await(client->auth().signInWithPassword(shop.email, shop.password));
    EXPECT_EQ(session.user.id, shop.userId);
    // Asks the backend whose token this is, so the token is known to work there and not just to be
    // present.
    EXPECT_EQ(backend.userOfAccessToken(session.accessToken), shop.userId);

    const auto members = await(client->from("business_members")
                                   .select("business_id, role, businesses(name, timezone)")
                                   .eq("user_id", sstr(shop.userId))
                                   .timeout(10s));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]["role"], "admin");
    // The embedded business arrives as an object inside the member row, not as a list.
    EXPECT_EQ(members[0]["businesses"]["name"], "Bodega La Esquina");

    try {
        await(client->auth().signInWithPassword(shop.email, "wrong"));
        FAIL() << "signed in with a wrong password";
    } catch (const AuthException& error) {
        EXPECT_EQ(error.message(), "Invalid login credentials");
        EXPECT_EQ(error.statusCode(), HttpStatus(400));
        EXPECT_EQ(error.code(), "invalid_credentials");
    }
}

TEST_F(BackendAuthTest, TokenIsRefreshedFirstWhenSixtySecondsOrLessAreLeft) {
    backend.setAccessTokenLifetime(600);
    struct Row {
        qint64 secondsLeft;
        int refreshes;
    };
    // The limit is tested from both sides. Tokens live 600 s, so advancing 539 s leaves 61 and
    // sends no refresh, while advancing 540 s leaves exactly 60 and sends one.
    for (const Row row : {Row{61, 0}, Row{60, 1}}) {
        // A new client with its own sign-in makes each row start from a full 600 s token.
        client = newClient();
        const ApiSession session = signIn();
        backend.clearLog();
        clock.advance(std::chrono::seconds(600 - row.secondsLeft));
        const auto token = await(client->auth().validAccessToken());
        EXPECT_EQ(refreshRequests(), row.refreshes) << row.secondsLeft;
        EXPECT_EQ(token != session.accessToken, row.refreshes == 1) << row.secondsLeft;
        ASSERT_TRUE(token);
        // The token handed out must be the one in the current session, so a refresh has to replace
        // the session before it returns.
        EXPECT_EQ(*token, client->auth().currentSession()->accessToken);
    }
}

TEST_F(BackendAuthTest, RefreshRefusedWith4xxSignsOutWhile5xxOrNoNetworkKeepsTheSession) {
    struct Row {
        const char* name;
        Fault fault;
        bool signedOut;
    };
    // A 4xx answer is the server's verdict on the refresh token, so the session ends. A 503 or a
    // dropped connection says nothing about the token, and signing out for that would cost the
    // user a session that may still be good.
    const Row rows[] = {
        {"400", Fault::answer(400, Json{{"msg", "Invalid Refresh Token"}}), true},
        {"401", Fault::answer(401), true},
        {"503", Fault::answer(503), false},
        {"dropped", Fault::dropped(), false},
    };
    for (const Row& row : rows) {
        client = newClient();
        signIn();
        int events = 0;
        // A listener is called once on subscribing, so counting starts at 1 and a sign-out makes
        // it 2.
        auto subscription = client->auth().onAuthStateChange([&] { ++events; });
        ASSERT_EQ(events, 1) << "initial event";
        backend.clearFaults();
        // Limited to the refresh grant, because the password sign-in of the next row uses the same
        // path and has to get through.
        backend.addFault("POST", "/auth/v1/token", row.fault, "grant_type=refresh_token");

        const bool renewed = await(client->auth().refresh().task());
        EXPECT_FALSE(renewed) << row.name;
        EXPECT_EQ(!client->auth().currentSession(), row.signedOut) << row.name;
        EXPECT_EQ(events, row.signedOut ? 2 : 1) << row.name;
        // The saved copy must go exactly when the session does: left behind it would bring the
        // user back at the next start, removed too early it would lose a session that was kept.
        EXPECT_EQ(keystore->values.count(SecureSessionStore::kKey) == 0, row.signedOut) << row.name;
    }
}

// A refresh answered after the session it renews is gone: signed out, or another user signed in meanwhile.
TEST_F(BackendAuthTest, ARefreshAnsweredAfterTheSessionChangedChangesNothing) {
    const QString other = QStringLiteral("beto@example.com");
    const QString otherId = backend.addUser(other, kPassword);
    struct Row {
        const char* name;
        bool anotherSignsIn;
        int refreshStatus;
    };
    // A refreshStatus of 0 leaves the fault's status alone, so the backend renews the session and
    // its answer is merely late. The 400 row checks that a late refusal meant for the first user
    // does not sign out the second.
    const Row rows[] = {
        {"signed out, then the refresh succeeds", false, 0},
        {"another user signs in, then the refresh succeeds", true, 0},
        {"another user signs in, then the refresh is refused", true, 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        client = newClient();
        signIn();
        backend.clearFaults();
        // Holds back one refresh for 5 s, long enough to change the session while it is under way.
        Fault late = Fault::delayed(5000, 1);
        if (row.refreshStatus)
            late.status = row.refreshStatus;
        late.body = Json{{"msg", "Invalid Refresh Token"}};
        backend.addFault("POST", "/auth/v1/token", late, "grant_type=refresh_token");
        auto refresh = client->auth().refresh();
        // The refresh must be on its way with the old session's token before the session changes;
        // otherwise it would not be a late answer at all.
        ASSERT_TRUE(runUntil([&] { return refreshRequests() > 0 && client->requestsInFlight() == 1; }));

        if (row.anotherSignsIn)
            await(client->auth().signInWithPassword(other, kPassword));
        else
            await(client->auth().signOut());
        // Either no session or that of the second user, depending on the row; the late answer has
        // to leave it exactly as it is.
        const std::optional<ApiSession> before = client->auth().currentSession();
        int events = 0;
        auto subscription = client->auth().onAuthStateChange([&] { ++events; });

        // Brings the held answer due. It is dropped, so refresh() reports false even in the rows
        // where the server did renew the session.
        clock.advance(5s);
        ASSERT_TRUE(runUntil([&] { return refresh.isReady(); }));
        EXPECT_FALSE(refresh.result());
        EXPECT_EQ(client->auth().currentSession(), before);
        EXPECT_EQ(events, 1) << "no change of session was announced";
        if (row.anotherSignsIn) {
            ASSERT_TRUE(client->auth().currentSession());
            EXPECT_EQ(client->auth().currentSession()->user.id, otherId);
            EXPECT_TRUE(keystore->values.count(SecureSessionStore::kKey));
        } else {
            EXPECT_FALSE(keystore->values.count(SecureSessionStore::kKey));
        }
        // The next row waits for a refresh request to appear in the log, and the one from this row
        // would satisfy that wait too soon.
        backend.clearLog();
    }
}

// The server renews the session and the answer is lost on the way. Qt would quietly send the request again
// on a fresh connection, and the server would refuse the refresh token it has just spent.
TEST_F(BackendAuthTest, ALostRefreshAnswerDoesNotSignTheUserOut) {
    signIn();
    backend.clearLog();
    // The backend carries out the renewal and then drops the connection, so the old refresh token
    // is spent although the client never sees the new one. This happens to one request only; the
    // next refresh meets the backend's normal behaviour.
    backend.addFault("POST", "/auth/v1/token", Fault::committedThenDropped(1), "grant_type=refresh_token");
    EXPECT_FALSE(await(client->auth().refresh().task()));
    EXPECT_EQ(refreshRequests(), 1) << "the refresh was sent again behind our back";
    ASSERT_TRUE(client->auth().currentSession());

    // The next refresh is refused: the server spent the token on the lost answer. The user stays.
    EXPECT_FALSE(await(client->auth().refresh().task()));
    EXPECT_EQ(refreshRequests(), 2);
    // After a lost answer a refusal may only mean that the token was already spent, so it is not
    // taken as a reason to sign out.
    EXPECT_TRUE(client->auth().currentSession());
    EXPECT_TRUE(keystore->values.count(SecureSessionStore::kKey));

    // A refusal that follows no lost answer still signs out.
    client = newClient();
    signIn();
    backend.addFault("POST", "/auth/v1/token", Fault::answer(400, Json{{"msg", "Invalid Refresh Token"}}, 1),
                     "grant_type=refresh_token");
    EXPECT_FALSE(await(client->auth().refresh().task()));
    EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(BackendAuthTest, SessionSurvivesARestartWithTheSameStore) {
    const ApiSession session = signIn();
    // The first client is gone before the second is made, so only the keystore can carry the
    // session across.
    client.reset();

    auto restarted = newClient();
    int events = 0;
    // Restoring comes before subscribing, so the one event counted below is the call every new
    // listener gets, not an announcement of the restore.
    await(restarted->auth().restore());
    auto subscription = restarted->auth().onAuthStateChange([&] { ++events; });
    EXPECT_EQ(events, 1);
    ASSERT_TRUE(restarted->auth().currentSession());
    EXPECT_EQ(*restarted->auth().currentSession(), session);
    backend.clearLog();
    // The ping reply names the user of the token, which shows that the restored token is accepted
    // by the server.
    EXPECT_EQ(await(awaitJson(restarted->rpc("ping")))["user"], sstr(userId));
    // The restored token still has time left, so neither a sign-in nor a refresh was needed.
    EXPECT_EQ(backend.count("POST", "/auth/v1/token"), 0);
}

TEST_F(BackendAuthTest, AnUnreadableSavedSessionCountsAsNone) {
    // Among these are text that is no JSON, a session that lacks its refresh token, and a list
    // where an object is expected.
    for (const char* saved : {"not json", R"({"access_token":"a","user":{"id":"u"}})", R"([1,2])", ""}) {
        keystore->values[SecureSessionStore::kKey] = QString::fromUtf8(saved);
        auto restarted = newClient();
        // Restoring must not throw on such text, or a damaged entry would stand in the way of
        // every later start.
        EXPECT_NO_THROW(await(restarted->auth().restore())) << saved;
        EXPECT_FALSE(restarted->auth().currentSession()) << saved;
        EXPECT_EQ(await(restarted->auth().validAccessToken()), std::nullopt);
    }
}

TEST_F(BackendAuthTest, NoSecretIsLoggedOrWrittenInTheClear) {
    // Static because the handler below is a plain function pointer and cannot capture a local
    // list.
    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    const ApiSession session = signIn();
    // The one-time 401 leads the call through the client's handling of a refused token as well, so
    // whatever is logged on that path is checked too.
    backend.addFault("POST", "/rpc/ping", Fault::unauthorizedOnce());
    await(awaitJson(client->rpc("ping")));
    await(client->auth().signOut());
    // The old handler goes back before the checks, since the ASSERT below can leave the test early
    // and would otherwise leave this one installed.
    qInstallMessageHandler(previous);

    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(kPassword));
        EXPECT_FALSE(message.contains(session.accessToken));
        EXPECT_FALSE(message.contains(session.refreshToken));
    }
    EXPECT_FALSE(QFile::exists(fallbackFile()));
    // Searches each file under the fixture's folder, whatever its name, so a token written to an
    // unexpected place is found as well.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(session.refreshToken.toUtf8())) << file.fileName().toStdString();
    }
}

TEST_F(BackendAuthTest, ASessionTheSecureStoreCannotKeepLastsForTheRunOnly) {
    // Saving now fails, yet the sign-in must still succeed with the session held in memory. It
    // must not be written to the fallback file instead, so a new client finds nothing to restore.
    keystore->failing = true;
    signIn();
    EXPECT_TRUE(client->auth().currentSession());
    EXPECT_FALSE(QFile::exists(fallbackFile()));
    auto restarted = newClient();
    await(restarted->auth().restore());
    EXPECT_FALSE(restarted->auth().currentSession());
}

TEST_F(BackendAuthTest, SignUpWithoutAnImmediateSessionLeavesTheUserSignedOut) {
    backend.setSignUpNeedsConfirmation(true);
    // The account is created but the server gives no session until it is confirmed, which is a
    // normal result without a value and not an error.
    EXPECT_EQ(await(client->auth().signUp("new@example.com", "secret-123")), std::nullopt);
    EXPECT_FALSE(client->auth().currentSession());
    // The accepted terms version travels with the sign-up, under data; the Google sign-in sends it
    // at the top level of its body.
    EXPECT_EQ(backend.requests().back().json()["data"]["accepted_terms_version"], "2026-11-25");

    backend.setSignUpNeedsConfirmation(false);
    const auto session = await(client->auth().signUp("other@example.com", "secret-123"));
    ASSERT_TRUE(session);
    EXPECT_EQ(client->auth().currentSession(), session);
    // The address was registered by the call before, so the same sign-up is now refused.
    EXPECT_THROW(await(client->auth().signUp("other@example.com", "secret-123")), AuthException);
}

TEST_F(BackendAuthTest, GoogleSignInRetriedAfterTermsReusesTheKeptToken) {
    auto google = std::make_shared<CountingGoogleSource>();
    client = newClient(google);
    backend.addGoogleIdToken("google-id-token-1", "g@example.com");
    // No terms version is passed, so the backend refuses a new account with terms_required. The
    // caller can then show the terms and try again.
    try {
        await(client->auth().signInWithGoogle());
        FAIL() << "no terms_required";
    } catch (const AuthException& error) {
        EXPECT_EQ(error.code(), "terms_required");
        EXPECT_EQ(error.statusCode(), HttpStatus::UnprocessableEntity);
    }
    const auto session = await(client->auth().signInWithGoogle(BackendAuth::kTermsVersion));
    ASSERT_TRUE(session);
    // The retry used the token kept from the refused attempt. Asking the source again would make
    // the user choose an account twice.
    EXPECT_EQ(google->asked, 1);
    EXPECT_TRUE(session->user.isGoogleOnly());
    EXPECT_EQ(backend.requests().back().json(),
              Json({{"id_token", "google-id-token-1"}, {"accepted_terms_version", "2026-11-25"}}));
}

TEST_F(BackendAuthTest, DesktopGoogleSignInIsNotAvailable) {
    EXPECT_THROW(await(client->auth().signInWithGoogle()), GoogleSignInUnavailable);
    // The fixture's own client was made without a Google source, and the refusal comes before
    // anything is sent.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(BackendAuthTest, PasswordRecoveryByCode) {
    await(client->auth().resetPasswordForEmail(kEmail));
    const auto code = backend.recoveryCode(kEmail);
    ASSERT_TRUE(code);
    // A wrong code is refused but does not use up the right one, which still works in the next
    // call.
    EXPECT_THROW(await(client->auth().verifyOTP(kEmail, "000000x")), AuthException);
    // Verifying the code signs the user in, and the password change below relies on that session.
    const ApiSession session = await(client->auth().verifyOTP(kEmail, *code));
    EXPECT_EQ(session.user.id, userId);

    const ApiUser user = await(client->auth().updateUser({QStringLiteral("new-password-9"), std::nullopt}));
    EXPECT_EQ(user.id, userId);
    // The second field was left unset and must be absent from the body, not sent as null.
    EXPECT_EQ(backend.requests().back().json(), Json({{"password", "new-password-9"}}));
    await(client->auth().signOut());
    // Signing in again proves that the backend stored the new password and did not just answer
    // politely.
    EXPECT_NO_THROW(await(client->auth().signInWithPassword(kEmail, "new-password-9")));
}

TEST_F(BackendAuthTest, UpdateUserWithEmptyAppMetadataKeepsTheSessionsButReturnsTheAnswer) {
    signIn();
    const Json before = client->auth().currentSession()->user.appMetadata;
    ASSERT_FALSE(before.empty());
    backend.addFault(
        "PUT", "/auth/v1/user",
        Fault::answer(200, Json{{"id", sstr(userId)}, {"email", "x"}, {"app_metadata", Json::object()}}));
    // The answer carries a changed email and an empty app_metadata. The returned user shows both
    // as they came, while the session takes the email and keeps its old metadata. Overwriting it
    // would lose the provider, which isGoogleOnly depends on.
    const ApiUser user = await(client->auth().updateUser({}));
    EXPECT_TRUE(user.appMetadata.empty());
    EXPECT_EQ(client->auth().currentSession()->user.appMetadata, before);
    EXPECT_EQ(client->auth().currentSession()->user.email, "x");
    // An unset password is still sent, as null, unlike the other field, which is left out.
    EXPECT_EQ(backend.requests().back().json(), Json({{"password", nullptr}}));
}

TEST_F(BackendAuthTest, SignOutWaitsForHookAndLogoutAtMostAndAlwaysClears) {
    signIn();
    int events = 0;
    auto subscription = client->auth().onAuthStateChange([&] { ++events; });
    Promise<void> hookGate;
    bool hookRan = false;
    client->auth().setSignOutHook([&]() -> QCoro::Task<void> {
        hookRan = true;
        co_await hookGate.future();
    });
    // The logout request never gets an answer, so only the client's own limit can end the wait for
    // it.
    backend.addFault("POST", "/auth/v1/logout", Fault::hanging());

    auto signOut = SharedFuture<void>::start(client->auth().signOut());
    // The hook is called within signOut() itself, before the clock moves or the event loop turns.
    EXPECT_TRUE(hookRan);
    // The hook never finishes, so its limit of 4 s decides: nothing is sent at 3999 ms, and the
    // logout goes out at 4000 ms.
    clock.advance(3999ms);
    EXPECT_EQ(backend.count("POST", "/auth/v1/logout"), 0);
    clock.advance(1ms);
    // The logout must have reached the backend before the clock moves on, so that its own limit of
    // 5 s is running. In the worst case here a sign-out takes 4 + 5 = 9 s.
    ASSERT_TRUE(runUntil([&] { return backend.count("POST", "/auth/v1/logout") == 1; }));
    clock.advance(4999ms);
    // Lets a sign-out that finished too early show itself before the next check.
    spinEvents();
    EXPECT_FALSE(signOut.isReady());
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] { return signOut.isReady(); }));
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_EQ(keystore->values.count(SecureSessionStore::kKey), 0u);
    // One call on subscribing and one for the sign-out: giving up on the hook and on the logout
    // adds no further events.
    EXPECT_EQ(events, 2);
    hookGate.complete(); // lets the abandoned hook end
}

TEST_F(BackendAuthTest, SignOutWithTheServerUnreachableStillSignsOutLocally) {
    const ApiSession session = signIn();
    backend.addFault("POST", "/auth/v1/logout", Fault::dropped());
    // Must not throw: the failed logout request is no reason to keep the session on this device.
    await(client->auth().signOut());
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_EQ(keystore->values.count(SecureSessionStore::kKey), 0u);
    EXPECT_TRUE(backend.userOfAccessToken(session.accessToken)) << "the server never heard of it";
}

TEST_F(BackendAuthTest, ListenersStopWithTheirSubscription) {
    int events = 0;
    {
        auto subscription = client->auth().onAuthStateChange([&] { ++events; });
        signIn();
        // One call on subscribing and one for the sign-in.
        EXPECT_EQ(events, 2);
    }
    await(client->auth().signOut());
    // The subscription ended with the block, so the sign-out is not reported. This also keeps the
    // listener from being called once what it captured is gone.
    EXPECT_EQ(events, 2);
}

TEST_F(BackendAuthTest, SignOutEndsTheSessionOnTheServer) {
    const ApiSession session = signIn();
    await(client->auth().signOut());
    EXPECT_EQ(backend.count("POST", "/auth/v1/logout"), 1);
    const LoggedRequest& logout = backend.requests().back();
    // The logout carries the token of the session it ends, so it has to be put together before
    // that session is cleared.
    EXPECT_EQ(logout.header("authorization"), "Bearer " + session.accessToken.toUtf8());
    EXPECT_EQ(logout.json(), Json::object());
    EXPECT_FALSE(backend.userOfAccessToken(session.accessToken));
    // With nobody signed in, asking for a token gives no value instead of an error or an attempt
    // to refresh.
    EXPECT_EQ(await(client->auth().validAccessToken()), std::nullopt);
}
