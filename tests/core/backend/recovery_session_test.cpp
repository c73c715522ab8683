/*
 * Tests password recovery by code, where the session the code yields is handed to the caller and
 * used explicitly instead of becoming the client's sign-in. The path is: ask for a code, exchange
 * it for a session, set the password with that session, then revoke it. A listener counts auth
 * state changes, so a test can show that the signed-in state stayed untouched. Refusals along the
 * way are expected as AuthException.
 */
#include "backend_fixture.h"

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class RecoverySessionTest : public BackendTest {
protected:
    int stateChanges = 0;
    CancelHandle subscription;

    void SetUp() override {
        BackendTest::SetUp();
        subscription = client->auth().onAuthStateChange([this] { ++stateChanges; });
        // Any call made during subscription is dropped, so the tests count only what they cause
        // themselves.
        stateChanges = 0;
    }

    QString freshCode() {
        await(client->auth().resetPasswordForEmail(kEmail));
        // Read straight from the backend in place of an e-mail; the reset has to be requested
        // first, so that there is a code to dereference.
        return *backend.recoveryCode(kEmail);
    }
};

} // namespace

TEST_F(RecoverySessionTest, TheCodesSessionSetsThePasswordWithoutEverBecomingTheSignIn) {
    const ApiSession session = await(client->auth().verifyRecoveryCode(kEmail, freshCode()));
    EXPECT_EQ(backend.userOfAccessToken(session.accessToken), userId);

    await(client->auth().updatePasswordWith(session, QStringLiteral("nueva clave 1")));
    await(client->auth().revokeSession(session));

    EXPECT_EQ(stateChanges, 0);
    EXPECT_FALSE(client->auth().currentSession());
    EXPECT_TRUE(keystore->values.empty());
    EXPECT_FALSE(backend.userOfAccessToken(session.accessToken)) << "the recovery session outlived the flow";
    // Signing in with the new password shows that the change reached the account.
    EXPECT_NO_THROW(await(client->auth().signInWithPassword(kEmail, QStringLiteral("nueva clave 1"))));
}

TEST_F(RecoverySessionTest, ThePasswordGoesWithTheCodesTokenEvenWhileSomeoneElseIsSignedIn) {
    const QString other = backend.addUser(QStringLiteral("otro@example.com"), QStringLiteral("otra clave"));
    await(
        client->auth().signInWithPassword(QStringLiteral("otro@example.com"), QStringLiteral("otra clave")));
    const ApiSession recovery = await(client->auth().verifyRecoveryCode(kEmail, freshCode()));

    await(client->auth().updatePasswordWith(recovery, QStringLiteral("nueva clave 2")));

    ASSERT_TRUE(client->auth().currentSession());
    // The other user's sign-in survives, and the sign-in below shows that the password changed was
    // that of kEmail.
    EXPECT_EQ(client->auth().currentSession()->user.id, other);
    EXPECT_NO_THROW(await(client->auth().signInWithPassword(kEmail, QStringLiteral("nueva clave 2"))));
}

TEST_F(RecoverySessionTest, RefusalsArriveAsAuthExceptionsAndASpentCodeIsRefused) {
    const QString code = freshCode();
    try {
        await(client->auth().verifyRecoveryCode(kEmail, QStringLiteral("000000x")));
        FAIL() << "a wrong code was accepted";
    } catch (const AuthException& error) {
        EXPECT_EQ(error.code(), QStringLiteral("otp_expired"));
    }
    // The wrong try above does not use up the real code.
    const ApiSession session = await(client->auth().verifyRecoveryCode(kEmail, code));
    EXPECT_THROW(await(client->auth().verifyRecoveryCode(kEmail, code)), AuthException);

    backend.addFault(QStringLiteral("PUT"), QStringLiteral("/auth/v1/user"),
                     Fault::answer(401, Json{{"msg", "invalid JWT"}, {"error_code", "bad_jwt"}}));
    EXPECT_THROW(await(client->auth().updatePasswordWith(session, QStringLiteral("nueva clave 3"))),
                 AuthException);
    // A 401 to a private token is final: no renewal of anybody's session is tried.
    EXPECT_EQ(refreshRequests(), 0);
    EXPECT_EQ(stateChanges, 0);
}
