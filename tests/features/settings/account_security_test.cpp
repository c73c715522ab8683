/*
 * Checks the rule for a new password, the sentence shown when creating one fails, and the deletion
 * of an account. The first two are plain function calls compared with tables of cases. The
 * deletion tests drive deleteAccount through the signed-in client against the scripted backend and
 * then look at three places: the calls the backend counted, the session, and the local database.
 * Deleted means that session and local data are both gone; a failure has to leave both as they
 * were.
 */
#include "settings_fixture.h"

#include "core/backend/backend_auth.h"
#include "core/backend/google_id_token_source.h"
#include "features/account/account_keys.h"
#include "features/settings/data/account_security.h"

namespace verallo::test {
namespace {

// The cases sit on both sides of each limit, 7 and 8 letters, then 72 and 73, so a limit moved by
// one fails here. The last case differs in its final letter alone.
TEST(PasswordRule, EightCharactersToSeventyTwoBytesTypedTwice) {
    struct Case {
        const char* name;
        QString password;
        QString repeated;
        // No value means the password is accepted.
        std::optional<QString> error;
    };
    // One QChar but two bytes in UTF-8, which makes the count of characters and the count of bytes
    // differ.
    const QString ene(QChar(0x00F1));
    const Case cases[] = {
        {"seven", QStringLiteral("abcdefg"), QStringLiteral("abcdefg"),
         QStringLiteral("Usa al menos 8 caracteres.")},
        {"eight", QStringLiteral("abcdefgh"), QStringLiteral("abcdefgh"), std::nullopt},
        {"seventy-two", QString(72, u'x'), QString(72, u'x'), std::nullopt},
        {"seventy-three", QString(73, u'x'), QString(73, u'x'),
         QStringLiteral("Usa 72 caracteres como máximo.")},
        // Two bytes each: 36 of them are 72 bytes, 37 are 74 although they are far fewer than 72 characters.
        {"36 two-byte letters", ene.repeated(36), ene.repeated(36), std::nullopt},
        {"37 two-byte letters", ene.repeated(37), ene.repeated(37),
         QStringLiteral("Usa 72 caracteres como máximo.")},
        {"spaces count as typed", QStringLiteral("  abcdef"), QStringLiteral("  abcdef"), std::nullopt},
        {"two texts", QStringLiteral("abcdefgh"), QStringLiteral("abcdefgi"),
         QStringLiteral("Las contraseñas no coinciden.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(passwordRuleError(c.password, c.repeated), c.error);
    }
}

TEST(PasswordRule, EveryFailureOfAddingAPasswordHasItsSentence) {
    // Wraps an AuthException the way a failed call would deliver it. Status and code are both
    // optional because the mapping has to cope with either one missing.
    const auto auth = [](const char* message, std::optional<int> status, std::optional<const char*> code) {
        return std::make_exception_ptr(AuthException(
            QString::fromUtf8(message), status ? std::optional<HttpStatus>(*status) : std::nullopt,
            code ? std::optional<QString>(QLatin1String(*code)) : std::nullopt));
    };
    struct Case {
        std::exception_ptr error;
        // Just the beginning of the sentence is compared, so its ending can be reworded without
        // touching this table.
        const char* starts;
    };
    // The stale_token and invalid_token rows share the code reauth_required yet expect different
    // sentences, so the word in parentheses inside the message has to be looked at before the
    // code. The 500 row shows the general sentence for a failure that fits none of the others.
    const Case cases[] = {
        {auth("Reauthentication failed (other_account)", 403, std::nullopt),
         "Esa cuenta de Google no es la de esta"},
        {auth("x (stale_token)", std::nullopt, "reauth_required"),
         "Google devolvió una confirmación antigua"},
        {auth("x (invalid_token)", 403, "reauth_required"), "No pudimos validar la respuesta de Google"},
        {auth("Reauthentication required", 403, std::nullopt), "No pudimos confirmar que eres tú"},
        {auth("weak", 422, "weak_password"), "Esa contraseña no es válida"},
        {auth("slow down", 429, std::nullopt), "Demasiados intentos. Espera un momento."},
        {std::make_exception_ptr(GoogleSignInUnavailable()), "No se pudo abrir Google en este teléfono."},
        {std::make_exception_ptr(TransportException(QStringLiteral("refused"))),
         "Sin conexión: la contraseña no se creó"},
        {std::make_exception_ptr(TimeoutException()), "Sin conexión: la contraseña no se creó"},
        {auth("boom", 500, std::nullopt), "No se pudo crear la contraseña. Inténtalo de nuevo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        EXPECT_TRUE(createPasswordMessage(c.error).startsWith(QString::fromUtf8(c.starts)))
            << createPasswordMessage(c.error).toStdString();
    }
}

// Starts each test with something to lose: one queued operation and one stored review value.
// Without them, the checks that data was wiped or kept would prove nothing.
class AccountDeletionTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        queue(OutboxStatus::Pending);
        store(kv::reviewState, QStringLiteral("done"));
    }
    Json withPassword() const { return Json{{"p_password", sstr(kPassword)}}; }
    // Makes the procedure answer 200 with ok false, which is a "not yet" and not an error. With -1
    // the answer does not run out.
    void answerNotYet(int times) {
        backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("delete_my_account")),
                         Fault::answer(200, Json{{"ok", false}}, times));
    }
    bool signedIn() const { return client->auth().currentSession().has_value(); }
    // Judged by the outbox alone, so it relies on the operation queued in SetUp.
    bool localDataKept() { return !await(db->select(db->outboxOps)).isEmpty(); }
};

// Three "not yet" answers and then the real one make four calls. The last call still carries the
// password, so the parameters survive the repeats.
TEST_F(AccountDeletionTest, NotYetAnswersAreAskedAgainAndAYesWipesAndSignsOut) {
    answerNotYet(3);
    const AccountDeletion outcome = await(deleteAccount(client.get(), db, withPassword()));
    EXPECT_TRUE(outcome.deleted);
    EXPECT_EQ(calls("delete_my_account"), 4);
    EXPECT_EQ(lastParams("delete_my_account"), withPassword());
    EXPECT_FALSE(localDataKept());
    EXPECT_EQ(stored(kv::reviewState), std::nullopt);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(backend.userIdByEmail(kEmail).has_value());
}

// Twenty calls is where asking again ends. The account may still exist at that point, so neither
// the session nor the outbox may be touched.
TEST_F(AccountDeletionTest, TwentyNotYetAnswersAreAFailureThatTouchesNothing) {
    answerNotYet(-1);
    const AccountDeletion outcome = await(deleteAccount(client.get(), db, withPassword()));
    EXPECT_FALSE(outcome.deleted);
    EXPECT_EQ(calls("delete_my_account"), 20);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("La cuenta aún no se eliminó")));
    EXPECT_TRUE(localDataKept());
    EXPECT_TRUE(signedIn());
}

TEST_F(AccountDeletionTest, ARefusalOrNoAnswerTouchesNothing) {
    struct Case {
        const char* name;
        Json params;
        // Runs just before the call. An empty one leaves the backend's own procedure to judge the
        // parameters.
        std::function<void()> fault;
        QString message;
    };
    const Case cases[] = {
        {"wrong password", Json{{"p_password", "otra cosa"}}, [] {},
         QStringLiteral("La contraseña no es correcta.")},
        {"no password", Json{{"p_password", ""}}, [] {}, QStringLiteral("Escribe tu contraseña.")},
        {"another account's Google", Json{{"p_id_token", "token-de-otro"}}, [] {},
         QStringLiteral("Para eliminar la cuenta vuelve a entrar con Google e inténtalo de nuevo.")},
        {"too many", withPassword(), [this] { refuse("delete_my_account", "RATE_LIMITED", 429); },
         QStringLiteral("Demasiados intentos. Espera unos minutos e inténtalo de nuevo.")},
        {"another refusal", withPassword(), [this] { refuse("delete_my_account", "LAST_ADMIN"); },
         QStringLiteral("No se pudo eliminar la cuenta: LAST_ADMIN")},
    };
    // The token is registered under a different address, so its case is about whose token it is
    // and not about an unknown one.
    backend.addGoogleIdToken(QStringLiteral("token-de-otro"), QStringLiteral("otro@example.com"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault left over from one case could otherwise answer the next. The session and the
        // outbox are not set up again between cases, which works because each refusal must leave
        // them intact.
        backend.clearFaults();
        c.fault();
        const AccountDeletion outcome = await(deleteAccount(client.get(), db, c.params));
        EXPECT_EQ(outcome, (AccountDeletion{false, c.message}));
        EXPECT_TRUE(localDataKept());
        EXPECT_TRUE(signedIn());
    }
}

TEST_F(AccountDeletionTest, ACallWithoutAnAnswerEndsAfterThirtySeconds) {
    hang("delete_my_account");
    // Started without waiting for it, since the result can come only after the test has moved the
    // clock.
    auto deletion = SharedFuture<AccountDeletion>::start(deleteAccount(client.get(), db, withPassword()));
    // The clock moves once the request is out; moved earlier, the thirty seconds could pass before
    // the wait for an answer had begun.
    ASSERT_TRUE(runUntil([&] { return calls("delete_my_account") == 1; }));
    clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(runUntil([&] { return deletion.isReady(); }));
    EXPECT_EQ(deletion.result().message,
              QStringLiteral("Sin conexión: la cuenta no se eliminó. Inténtalo con internet."));
    // A call that timed out is not repeated, unlike one answered with "not yet".
    EXPECT_EQ(calls("delete_my_account"), 1);
    EXPECT_TRUE(localDataKept());
    EXPECT_TRUE(signedIn());
}

} // namespace
} // namespace verallo::test
