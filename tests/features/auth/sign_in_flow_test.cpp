/*
 * Runs SignInFlow against the scripted backend and local database of the login fixture. Tests
 * build a flow with makeFlow, set its choices and await submit or google, then compare the
 * returned SignInOutcome with what the flow still holds: its error, its mode, whether it is busy.
 * Faults queued on the backend decide how a request ends, and advancing the fixture's clock
 * replaces waiting for a timeout. Where the middle of an attempt matters, SharedFuture starts it
 * and runUntil turns the loop until the wanted state is reached.
 */
#include "login_fixture.h"

#include "features/auth/auth_keys.h"
#include "features/auth/ui/auth_messages.h"
#include "features/auth/ui/sign_in_flow.h"

#include <atomic>
#include <thread>

using namespace verallo;
using namespace verallo::test;

namespace {

using Kind = SignInOutcome::Kind;

// The form's logic without its widgets: what each attempt ends in, and the state it leaves.
class SignInFlowTest : public LoginTest {
protected:
    // The caller owns the flow, so a test can destroy it while a request is still out.
    std::unique_ptr<SignInFlow> makeFlow() {
        return std::make_unique<SignInFlow>(containerOver(database), true);
    }
    // Counts the sign-in requests that reached the backend, which tells a refusal made locally
    // from one made by the server.
    int tokenPosts() const { return backend.count(QStringLiteral("POST"), QStringLiteral("/auth/v1/token")); }
};

TEST_F(SignInFlowTest, EachAttemptEndsInItsOutcome) {
    // The texts live in different places: `message` comes back in the outcome, while `error` and
    // `rejected` stay on the flow. A local refusal fills only `error`, a password the server
    // rejects only `rejected`, a lost connection only `message`. The first two also shake the form
    // once; the lost connection does not.
    const struct {
        const char* name;
        bool signUp;
        QString email;
        QString password;
        std::function<void(TestBackend&)> setUp;
        Kind kind;
        QString message;
        std::optional<QString> error;
        std::optional<QString> rejected;
        int shakes;
    } cases[] = {
        {"signed in", false, kEmail, kPassword, {}, Kind::SignedIn, {}, {}, {}, 0},
        {"short password",
         false,
         kEmail,
         QStringLiteral("1234567"),
         {},
         Kind::Refused,
         {},
         QStringLiteral("La contraseña debe tener al menos 8 caracteres."),
         {},
         1},
        {"sign-up not of age",
         true,
         QStringLiteral("nuevo@example.com"),
         kPassword,
         {},
         Kind::Refused,
         {},
         QStringLiteral("Verallo es solo para mayores de 18 años."),
         {},
         1},
        {"wrong password",
         false,
         kEmail,
         QStringLiteral("otra clave 1"),
         {},
         Kind::PasswordRejected,
         {},
         {},
         QStringLiteral("invalid_credentials"),
         1},
        {"network down",
         false,
         kEmail,
         kPassword,
         [](TestBackend& b) {
             // A dropped connection must end as Failed, not as a rejected password: no code is
             // kept and the help stays hidden.
             b.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::dropped());
         },
         Kind::Failed,
         QStringLiteral("No hay conexión con el servidor. Revisa tu internet."),
         {},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults live on the fixture's backend, not on the flow, so without this a row could
        // inherit the fault of the one before it.
        backend.clearFaults();
        if (c.setUp)
            c.setUp(backend);
        auto flow = makeFlow();
        // The age and terms boxes are left unticked, so the sign-up row is refused for both; the
        // age is the one reported.
        flow->setSignUp(c.signUp);
        // The address goes in with a leading blank, and the first row still signs in, so blanks
        // around it do no harm.
        const SignInOutcome outcome = await(flow->submit(QStringLiteral(" ") + c.email, c.password));
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(flow->error(), c.error);
        EXPECT_EQ(flow->rejectedCode(), c.rejected);
        EXPECT_EQ(flow->showsHelp(), c.rejected.has_value());
        EXPECT_EQ(flow->shakeCount(), c.shakes);
        EXPECT_FALSE(flow->isBusy());
        // The client outlives each flow. A session left by one row would still be there when the
        // next one starts.
        if (signedIn())
            await(client->auth().signOut());
    }
}

TEST_F(SignInFlowTest, ASignUpMeetingAnExistingAccountReturnsToSignIn) {
    // The answer is a 200 that holds a user but no session tokens, so the status alone does not
    // mean that the sign-up let the user in.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/signup"),
                     Fault::answer(200, Json{{"id", "x"}, {"email", sstr(kEmail)}}));
    auto flow = makeFlow();
    flow->setSignUp(true);
    flow->setAdult(true);
    flow->setAcceptedTerms(true);
    const SignInOutcome outcome = await(flow->submit(kEmail, QStringLiteral("no es la mia")));
    EXPECT_EQ(outcome.kind, Kind::ExistingAccount);
    // The text is conditional ("if that address already had an account"), so it does not state
    // that the account exists.
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Si ese correo ya tenía una cuenta")));
    EXPECT_FALSE(flow->isSignUp());
    EXPECT_FALSE(flow->showsHelp());
}

// A local file that cannot be written does not keep the user out, and the message says what is wrong.
TEST_F(SignInFlowTest, ALocalFileThatCannotBeWrittenStillLetsTheUserIn) {
    // RAISE(ABORT) makes SQLite fail the statement that fired the trigger, so writes to key_values
    // fail while reads still work. A trigger names a single event, hence one for INSERT and one
    // for UPDATE.
    await(database->run<int>([](Executor& ex) {
        for (const char* when : {"INSERT", "UPDATE"})
            ex.execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON key_values "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                           .arg(QLatin1String(when)),
                       {}, {});
        return 0;
    }));
    auto flow = makeFlow();
    const SignInOutcome outcome = await(flow->submit(kEmail, kPassword));
    EXPECT_EQ(outcome.kind, Kind::SignedIn);
    // The outcome is a success that still carries a text: the kind says the user is in, the
    // message warns about the local data.
    EXPECT_EQ(outcome.message, localDataText());
    EXPECT_TRUE(client->auth().currentSession().has_value());
    EXPECT_EQ(
        authMessage(std::make_exception_ptr(DatabaseException(QStringLiteral("disk I/O error"), 10, 10))),
        localDataText());
}

// The request does not wait for the disk: it leaves while the database is still busy, and the choices are
// stored all the same. The session it brings is not kept nor announced before they are: a crash in between
// must not leave a session kept against the choice not to keep it.
TEST_F(SignInFlowTest, TheRequestLeavesWhileTheChoicesAreStillBeingWritten) {
    for (const bool signUp : {false, true}) {
        SCOPED_TRACE(signUp ? "sign-up" : "sign-in");
        if (client->auth().currentSession())
            await(client->auth().signOut());
        // The database job reads this flag by reference and spins until it turns true. It must
        // therefore outlive the job, which is why the job is awaited before the loop body ends.
        std::atomic<bool> release{false};
        auto busy = SharedFuture<int>::start(database->run<int>([&release](Executor&) {
            while (!release.load())
                std::this_thread::yield();
            return 0;
        }));
        auto flow = makeFlow();
        flow->setRemember(false);
        flow->setSignUp(signUp);
        flow->setAdult(true);
        flow->setAcceptedTerms(true);
        const QString path = signUp ? QStringLiteral("/auth/v1/signup") : QStringLiteral("/auth/v1/token");
        // Both counts are taken before the attempt and compared as differences, because the
        // fixture's counters carry on from one pass to the next.
        const int postsBefore = backend.count(QStringLiteral("POST"), path);
        const int changesBefore = authChanges;
        auto attempt = SharedFuture<SignInOutcome>::start(
            flow->submit(signUp ? QStringLiteral("nueva@example.com") : kEmail, kPassword));
        // The results are kept in variables and checked only after `release` is set. An ASSERT
        // failing here would leave the test with the job still spinning on a flag that is gone.
        const bool sentFirst =
            runUntil([&] { return backend.count(QStringLiteral("POST"), path) == postsBefore + 1; });
        // The answer has to be in before the session is looked at; any earlier, "not kept yet"
        // would hold simply because nothing had arrived.
        const bool answered = runUntil([&] { return client->requestsInFlight() == 0; });
        const bool keptEarly = client->auth().currentSession().has_value() || authChanges != changesBefore;
        release = true;
        EXPECT_TRUE(sentFirst) << "the request waited for the database";
        EXPECT_TRUE(answered);
        EXPECT_FALSE(keptEarly) << "the session was kept before the choices were written";
        // With the database free again, the choices can be written and the attempt can end.
        EXPECT_EQ(await(attempt.task()).kind, Kind::SignedIn);
        await(busy.task());
        EXPECT_TRUE(client->auth().currentSession().has_value());
        // Remember was switched off, so the choice is stored as "0" and no address is left to fill
        // in next time.
        EXPECT_EQ(value(kv::rememberSession.name()), QStringLiteral("0"));
        EXPECT_EQ(value(kv::rememberEmail.name()), QString());
    }
}

TEST_F(SignInFlowTest, OneAttemptAtATime) {
    // A hanging request gets no answer, which holds the flow busy until the clock is moved past
    // the limit.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::hanging());
    auto flow = makeFlow();
    auto first = SharedFuture<SignInOutcome>::start(flow->submit(kEmail, kPassword));
    ASSERT_TRUE(runUntil([&] { return tokenPosts() == 1; }));
    EXPECT_TRUE(flow->isBusy());
    // Both ways in share the one busy state. The second attempt ends at once with Busy and sends
    // nothing, so the count of posts stays at 1.
    EXPECT_EQ(await(flow->submit(kEmail, kPassword)).kind, Kind::Busy);
    EXPECT_EQ(await(flow->google({})).kind, Kind::Busy);
    EXPECT_EQ(tokenPosts(), 1);
    // The request gives up after its 20 s.
    clock.advance(std::chrono::seconds(21));
    // Running into the time limit must also clear the busy state, or the form would stay locked
    // after one lost request.
    ASSERT_TRUE(runUntil([&] { return first.isReady(); }));
    EXPECT_FALSE(flow->isBusy());
}

TEST_F(SignInFlowTest, AFlowGoneWhileItsRequestIsOutEndsQuietly) {
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::hanging());
    auto flow = makeFlow();
    auto attempt = SharedFuture<SignInOutcome>::start(flow->submit(kEmail, kPassword));
    ASSERT_TRUE(runUntil([&] { return tokenPosts() == 1; }));
    // The attempt is held by the SharedFuture, not by the flow, so it goes on after the flow is
    // destroyed and must finish without touching it. The empty message leaves nothing to show on a
    // form that is gone.
    flow.reset();
    clock.advance(std::chrono::seconds(21));
    ASSERT_TRUE(runUntil([&] { return attempt.isReady(); }));
    EXPECT_EQ(attempt.result().message, QString());
}

TEST_F(SignInFlowTest, TheGoogleRoadAsksForTheTermsOfANewAccountAndHidesWhenUnavailable) {
    backend.addGoogleIdToken(QStringLiteral("tok-1"), QStringLiteral("nueva@gmail.com"));
    google->tokens = {QStringLiteral("tok-1")};
    auto flow = makeFlow();
    int asked = 0;
    // The callback is the question about the terms. It runs once for an address without an
    // account, and answering false ends the attempt with no session. The closure lives until the
    // end of this statement, so its reference to `asked` holds while await runs.
    const SignInOutcome declined = await(flow->google([&asked]() -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    }));
    EXPECT_EQ(declined.kind, Kind::TermsDeclined);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(signedIn());

    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/google"), Fault::answer(503));
    google->tokens = {QStringLiteral("tok-1")};
    // No callback is needed here, since the 503 ends the attempt before any question. It also
    // hides the Google button on this flow from then on.
    EXPECT_EQ(await(flow->google({})).kind, Kind::GoogleHidden);
    EXPECT_FALSE(flow->showGoogle());
}

TEST_F(SignInFlowTest, RememberedChoicesAndTheInvitationAreReadBack) {
    // The values are written to storage before the flow exists, so loadRemembered can only have
    // got them from there.
    setValue(kv::rememberEmail.name(), kEmail);
    setValue(kv::rememberSession.name(), QStringLiteral("0"));
    backend.setTable(QStringLiteral("businesses"), Json::array({Json{{"id", "b1"}, {"name", "Bodega Sol"}}}));
    addInvite(backend, QStringLiteral("b1"), QStringLiteral("ABCDEFGH2345"),
              backend.clock().now().addDays(7));
    auto flow = makeFlow();
    EXPECT_EQ(await(flow->loadRemembered()), kEmail);
    EXPECT_FALSE(flow->remember());

    // An unknown code changes nothing: the form stays in sign-in mode. A valid one brings the name
    // of the business, turns the form to sign-up and is stored as the pending invitation.
    EXPECT_FALSE(await(flow->useInviteCode(QStringLiteral("ZZZZZZZZZZZZ"))));
    EXPECT_FALSE(flow->isSignUp());
    EXPECT_TRUE(await(flow->useInviteCode(QStringLiteral("ABCDEFGH2345"))));
    EXPECT_EQ(flow->inviteName(), QStringLiteral("Bodega Sol"));
    EXPECT_TRUE(flow->isSignUp());
    EXPECT_EQ(value(kv::pendingInvite.name()), QStringLiteral("ABCDEFGH2345"));
}

} // namespace

namespace {

using Field = SignInField;

TEST_F(SignInFlowTest, ARefusalNamesThePartOfTheFormItIsAbout) {
    // Each row breaks a single rule, so the field reported can have only one cause. "1234567" has
    // 7 characters, one short of the minimum of 8.
    const struct {
        const char* name;
        bool signUp;
        bool adult;
        bool terms;
        QString email;
        QString password;
        Field field;
    } cases[] = {
        {"no e-mail", false, false, false, QString(), kPassword, Field::Email},
        {"e-mail without @", true, true, true, QStringLiteral("ana.example.com"), kPassword, Field::Email},
        {"short password", false, false, false, kEmail, QStringLiteral("1234567"), Field::Password},
        {"not of age", true, false, true, QStringLiteral("nuevo@example.com"), kPassword, Field::Adult},
        {"terms not accepted", true, true, false, QStringLiteral("nuevo@example.com"), kPassword,
         Field::Terms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto flow = makeFlow();
        flow->setSignUp(c.signUp);
        flow->setAdult(c.adult);
        flow->setAcceptedTerms(c.terms);
        const SignInOutcome outcome = await(flow->submit(c.email, c.password));
        EXPECT_EQ(outcome.kind, Kind::Refused);
        EXPECT_EQ(outcome.field, c.field);
        EXPECT_EQ(flow->errorField(), c.field);
        EXPECT_TRUE(flow->error().has_value());
    }
    // The sign-in rows were refused before any request left.
    EXPECT_EQ(tokenPosts(), 0);
}

TEST_F(SignInFlowTest, AnErrorGoesWhenItsFieldIsMendedAndNotBefore) {
    auto flow = makeFlow();
    ASSERT_EQ(await(flow->submit(QStringLiteral("ana"), kPassword)).field, Field::Email);
    // Another field, or the same one still wrong, leaves it.
    flow->passwordEdited(QStringLiteral("otra clave segura"));
    // The address still has no @, and the blank one after it is no better, so the error stays.
    // After the blank edit its text is the one an empty address gets.
    flow->emailEdited(QStringLiteral("ana.example.com"));
    flow->emailEdited(QStringLiteral("   "));
    EXPECT_EQ(flow->error(), QStringLiteral("Escribe tu correo."));
    flow->emailEdited(QStringLiteral("ana@example.com"));
    EXPECT_EQ(flow->error(), std::nullopt);
    EXPECT_EQ(flow->errorField(), Field::None);

    ASSERT_EQ(await(flow->submit(kEmail, QStringLiteral("corta"))).field, Field::Password);
    // "corta12" has 7 characters and keeps the error; "corta123" has exactly 8 and clears it, so
    // the limit itself is accepted.
    flow->passwordEdited(QStringLiteral("corta12"));
    EXPECT_TRUE(flow->error().has_value());
    flow->passwordEdited(QStringLiteral("corta123"));
    EXPECT_FALSE(flow->error().has_value());

    flow->setSignUp(true);
    ASSERT_EQ(await(flow->submit(QStringLiteral("nuevo@example.com"), kPassword)).field, Field::Adult);
    // Ticking the terms does not answer an error about the age; only the box the error names
    // clears it.
    flow->setAcceptedTerms(true);
    EXPECT_TRUE(flow->error().has_value());
    flow->setAdult(true);
    EXPECT_FALSE(flow->error().has_value());
}

TEST_F(SignInFlowTest, ABoxErrorOfASignUpDoesNotFollowIntoTheSignIn) {
    auto flow = makeFlow();
    flow->setSignUp(true);
    flow->setAdult(true);
    ASSERT_EQ(await(flow->submit(QStringLiteral("nuevo@example.com"), kPassword)).field, Field::Terms);
    // The terms box belongs to sign-up alone, so its error would point at nothing once the form is
    // in sign-in mode.
    flow->switchMode();
    EXPECT_FALSE(flow->error().has_value());
    EXPECT_EQ(flow->errorField(), Field::None);

    // An error of a field both modes show stays where it is.
    ASSERT_EQ(await(flow->submit(QString(), kPassword)).field, Field::Email);
    flow->switchMode();
    EXPECT_EQ(flow->errorField(), Field::Email);
    EXPECT_EQ(flow->error(), QStringLiteral("Escribe tu correo."));
}

} // namespace
