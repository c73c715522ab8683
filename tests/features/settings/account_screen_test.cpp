/*
 * Drives the account screen against a test backend: the profile switches, the password, signing
 * out and deleting the account. The tests click rows and answer dialogs, then check the message
 * shown, the requests the backend received and the session that is left. A saved profile reaches
 * the screen along two paths, the answer to the save and the session refresh that follows it, and
 * several tests hold one of them back to fix which may win. Delayed answers arrive when the test
 * advances the clock, so their order is exact. The Google tests swap in a second client and
 * container, signed in through a scripted Google.
 */
#include "settings_fixture.h"

#include "app/ui/password_field.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/google_id_token_source.h"
#include "core/backend/session_store.h"
#include "features/account/user_profile.h"
#include "features/settings/ui/account_screen.h"
#include "support/test_client.h"

#include "app/messages/message_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace verallo::test {
namespace {

// Google answers with the token a test gives, or fails as the desktop does.
class ScriptedGoogle : public GoogleIdTokenSource {
public:
    std::optional<QString> token;
    bool unavailable = false;
    // Counts every request, also those that fail, and includes the sign-in done in the Google
    // fixture's SetUp.
    int asked = 0;
    QCoro::Task<std::optional<QString>> idToken() override {
        ++asked;
        // Thrown inside a coroutine, so the caller meets it when it awaits the task and not when
        // it calls idToken.
        if (unavailable)
            throw GoogleSignInUnavailable();
        // A copy: returning the member would move it out.
        const std::optional<QString> given = token;
        co_return given;
    }
};

class AccountScreenTest : public SettingsTest {
protected:
    AccountScreen* open() { return place(new AccountScreen(*container)); }
    // The session refreshes the backend received.
    long refreshes() const {
        return std::count_if(backend.requests().begin(), backend.requests().end(),
                             [](const LoggedRequest& r) {
                                 // The path alone does not tell a refresh from another way of
                                 // getting a token; the query does.
                                 return r.path == QStringLiteral("/auth/v1/token") &&
                                        r.query.contains(QStringLiteral("refresh"));
                             });
    }
    // Reads the labels of the topmost dialog, and gives an empty list when there is none, so it
    // can be polled while a dialog is still opening.
    QStringList dialogTexts() {
        QStringList texts;
        if (!dialogs().isEmpty())
            for (QLabel* label : dialogs().back()->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }
};

TEST_F(AccountScreenTest, NobodySignedInShowsADashAndNoPasswordRow) {
    await(client->auth().signOut());
    auto* screen = open();
    EXPECT_EQ(screen->emailRow()->title(), QStringLiteral("—"));
    EXPECT_EQ(screen->createPasswordRow(), nullptr);
}

TEST_F(AccountScreenTest, TheProfileIsSavedAndAFailureLeavesTheSwitchesAsTheyWere) {
    backend.updateUserMetadata(shop.userId, Json{{"birthday", "1990-03-07"}, {"notify_email", nullptr}});
    // The screen reads the profile from the session, so metadata changed at the backend shows only
    // after a refresh brings a new session.
    await(client->auth().refresh().task());
    auto* screen = open();
    EXPECT_EQ(screen->emailRow()->title(), kEmail);
    // The stored notify_email is null, which counts as on.
    EXPECT_TRUE(screen->emailNotices()->isChecked());
    EXPECT_EQ(screen->birthdayRow()->subtitle(), QStringLiteral("7 marzo 1990"));
    ASSERT_TRUE(screen->removeBirthdayButton()->isVisibleTo(screen));

    // The click below turns the switch off and the backend refuses the save, so the switch must
    // come back to on.
    refuse("set_user_profile", "INVALID_PROFILE");
    click(screen->emailNotices());
    ASSERT_TRUE(until([&] { return bar() && bar()->isError() && !screen->isSavingProfile(); }));
    EXPECT_TRUE(screen->emailNotices()->isChecked());
    EXPECT_FALSE(screen->isSavingProfile());

    // Closes the error and lifts the refusal, so that the next message can only come from the next
    // save.
    bar()->closeButton()->click();
    backend.clearFaults();
    click(screen->removeBirthdayButton());
    EXPECT_TRUE(barSays(QStringLiteral("Guardado.")));
    // A save sends the whole profile and not just the field that changed. That p_notify_email is
    // true here shows that the refused change was not kept anywhere and sent along later.
    EXPECT_EQ(lastParams("set_user_profile"),
              (Json{{"p_birthday", nullptr}, {"p_notify_email", true}, {"p_notify_push", true}}));
    ASSERT_TRUE(until([&] { return screen->birthdayRow()->subtitle() == QStringLiteral("Sin indicar"); }));
    EXPECT_FALSE(screen->removeBirthdayButton()->isVisibleTo(screen));
    click(screen->phoneNotices());
    ASSERT_TRUE(until([&] { return !screen->phoneNotices()->isChecked() && !screen->isSavingProfile(); }));
    EXPECT_EQ(lastParams("set_user_profile")["p_notify_push"], false);
    EXPECT_EQ(container->read(userProfileProvider).notifyPush, false);
}

TEST_F(AccountScreenTest, ASaveIsNotUndoneByTheSessionRefreshThatLeftBeforeIt) {
    // The first save's session refresh is answered late: it left before the second save, so it carries the
    // metadata as the first save left it, and the second save's refresh joins it.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::delayed(1000, 1),
                     QStringLiteral("refresh_token"));
    await(container->notifier(userProfileProvider).save(UserProfile{std::nullopt, true, false}));
    // The refresh must have left before the second save starts; otherwise it could carry the
    // second save's data and the test would prove nothing.
    ASSERT_TRUE(until([&] { return refreshes() == 1; }));
    // Differs from the first save in the e-mail notices alone, so that one field tells which of
    // the two is shown.
    const UserProfile last{std::nullopt, false, false};
    await(container->notifier(userProfileProvider).save(last));
    EXPECT_EQ(container->read(userProfileProvider), last);

    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(until([&] {
        const auto session = client->auth().currentSession();
        // Both saves turn notify_push off, so this becomes true whichever of them the refresh
        // carries: it says that the refresh has landed, not what it brought. A missing value
        // counts as true and keeps the wait going.
        return session && session->user.userMetadata.value("notify_push", Json(true)) == Json(false);
    }));
    // Lets the providers take in the new session before the profile is read; a read too early
    // could pass without having met the late refresh.
    container->flush();
    EXPECT_EQ(container->read(userProfileProvider), last) << "the late refresh took the first save back";
    EXPECT_EQ(lastParams("set_user_profile"), last.toParams());
}

TEST_F(AccountScreenTest, ASaveAnsweredAfterANewSessionCameIsWhatTheNewSessionShows) {
    // Both session refreshes are answered late; the second save is answered later still, after the first
    // save's refresh brought a session without it.
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/auth/v1/token"), Fault::delayed(1000, 2),
                     QStringLiteral("refresh_token"));
    const UserProfile first{std::nullopt, true, false};
    await(container->notifier(userProfileProvider).save(first));
    ASSERT_TRUE(until([&] { return refreshes() == 1; }));
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_user_profile"),
                     Fault::delayed(2000, 1));
    const UserProfile last{std::nullopt, false, false};
    // Started and not awaited: the answer comes only when the clock moves, and it is this test
    // that moves it.
    auto saving = SharedFuture<void>::start(container->notifier(userProfileProvider).save(last));
    ASSERT_TRUE(until([&] { return calls("set_user_profile") == 2; }));
    // At 1000 ms the first refresh arrives while the second save still has 1000 ms to wait.
    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(until([&] {
        const auto session = client->auth().currentSession();
        return session && session->user.userMetadata.value("notify_push", Json(true)) == Json(false);
    }));
    container->flush();
    // The second save is not answered yet, so the session just received is the best known profile.
    EXPECT_EQ(container->read(userProfileProvider), first);

    // At 2000 ms the save is answered. Its profile must replace the one from the newer session,
    // which was made without it.
    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(until([&] { return saving.isReady(); }));
    ASSERT_FALSE(saving.hasError());
    container->flush();
    EXPECT_EQ(container->read(userProfileProvider), last) << "the save was taken and not shown";
}

TEST_F(AccountScreenTest, WhileASwitchSavesTheKeysWaitAndASecondSpaceSignsNobodyOut) {
    auto* screen = open();
    backend.addFault(QStringLiteral("POST"), QStringLiteral("/rpc/set_user_profile"),
                     Fault::delayed(1000, 1));
    screen->emailNotices()->setFocus();
    QTest::keyClick(screen->emailNotices(), Qt::Key_Space);
    ASSERT_TRUE(until([&] { return calls("set_user_profile") == 1; }));
    ASSERT_TRUE(screen->isSavingProfile());
    // Qt hands the keys of a control it disables to the next one: below the switches stands "Cerrar sesión".
    QWidget* keys = screen->window()->focusWidget();
    ASSERT_NE(keys, nullptr);
    EXPECT_NE(keys, screen->signOutRow());
    QTest::keyClick(keys, Qt::Key_Space);
    settleLayouts();
    // Had the second space reached the sign-out row, the session would be gone.
    EXPECT_TRUE(client->auth().currentSession().has_value());

    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(until([&] { return !screen->isSavingProfile(); }));
    EXPECT_FALSE(screen->emailNotices()->isChecked());
    EXPECT_EQ(screen->window()->focusWidget(), screen->emailNotices()) << "the keys are back on the switch";
}

TEST_F(AccountScreenTest, SigningOutKeepsTheLocalData) {
    queue(OutboxStatus::Pending);
    auto* screen = open();
    click(screen->signOutRow());
    ASSERT_TRUE(until([&] { return !client->auth().currentSession().has_value(); }));
    // Signing out asks nothing even with an operation waiting to be sent, because that operation
    // stays in the database, as the next check shows.
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(await(db->select(db->outboxOps)).size(), 1);
}

TEST_F(AccountScreenTest, ASellerIsWarnedInTwoParagraphsAndAnEmptyPasswordSendsNothing) {
    becomeSeller();
    auto* screen = open();
    click(screen->deleteRow());
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    // The paragraph for administrators is left out for a seller; the owner's test below expects
    // it.
    EXPECT_EQ(named<QLabel>(dialogs().back(), "adminParagraph"), nullptr);
    ASSERT_TRUE(answer("continue"));
    // Waits for a dialog with a password field, not just for any dialog, since the first warning
    // may still be open when this is asked.
    ASSERT_TRUE(
        until([&] { return !dialogs().isEmpty() && named<QLineEdit>(dialogs().back(), "password"); }));
    ASSERT_TRUE(answer("deleteAccount"));
    ASSERT_TRUE(until([&] { return dialogs().isEmpty(); }));
    settleLayouts();
    // The empty password ends the attempt before anything is sent, so the account and the session
    // stay.
    EXPECT_EQ(calls("delete_my_account"), 0);
    EXPECT_TRUE(client->auth().currentSession().has_value());
}

TEST_F(AccountScreenTest, TheOwnerDeletesTheAccountWithThePasswordAndTheDeletionOutlivesThePage) {
    queue(OutboxStatus::Pending);
    auto* screen = open();
    click(screen->deleteRow());
    ASSERT_TRUE(until([&] { return !dialogs().isEmpty(); }));
    EXPECT_NE(named<QLabel>(dialogs().back(), "adminParagraph"), nullptr);
    ASSERT_TRUE(answer("continue"));
    ASSERT_TRUE(
        until([&] { return !dialogs().isEmpty() && named<QLineEdit>(dialogs().back(), "password"); }));
    QTest::keyClicks(named<QLineEdit>(dialogs().back(), "password"), kPassword);
    // The first two calls are answered with status 200 but ok false, which means not finished. The
    // client has to ask again, and the third call reaches the real handler: 2 + 1 = 3 calls.
    backend.addFault(QStringLiteral("POST"), rpcPath(QStringLiteral("delete_my_account")),
                     Fault::answer(200, Json{{"ok", false}}, 2));
    ASSERT_TRUE(answer("deleteAccount"));
    ASSERT_TRUE(until([&] { return calls("delete_my_account") >= 1; }));
    // The page goes while the server is still working on it.
    delete screen;
    ASSERT_TRUE(until([&] { return !client->auth().currentSession().has_value(); }));
    EXPECT_EQ(calls("delete_my_account"), 3);
    // The waiting operation is gone too, unlike after signing out, which keeps it.
    EXPECT_TRUE(await(db->select(db->outboxOps)).isEmpty());
}

class GoogleAccountTest : public AccountScreenTest {
protected:
    std::shared_ptr<ScriptedGoogle> google = std::make_shared<ScriptedGoogle>();
    std::shared_ptr<InMemoryKeystore> keystore = std::make_shared<InMemoryKeystore>();
    // A second client, whose Google sign-in is scripted, signed in as an account made through Google.
    std::unique_ptr<BackendClient> marta;

    // The order matters: the base SetUp makes the backend and the database, the token must be
    // known to the backend before the sign-in, and the screen's container is replaced once the new
    // client has a session. The database is the same as before.
    void SetUp() override {
        AccountScreenTest::SetUp();
        const QString file = folder.filePath(QStringLiteral("marta-session.json"));
        marta = std::make_unique<BackendClient>(
            backend.url(), std::make_shared<SecureSessionStore>(keystore, [file] { return file; }), google);
        backend.addGoogleIdToken(QStringLiteral("token-marta"), QStringLiteral("marta@example.com"));
        google->token = QStringLiteral("token-marta");
        // This asks Google once, so the tests start with asked at 1.
        await(marta->auth().signInWithGoogle(BackendAuth::kTermsVersion));
        container->dispose();
        // The container holds plain pointers to the client and the database and owns neither, so
        // both must outlive it.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(marta.get()), databaseProvider.overrideWithValue(db)});
        followContainer(container.get());
    }
    // Takes things down from the outside in: the window, open connections, pending work, then the
    // container that points at the client, and the client after it. The empty container put in its
    // place leaves the base TearDown with one that no longer refers to that client.
    void TearDown() override {
        closeWindow();
        backend.releaseHangingConnections();
        settle(*db, {.network = marta.get(), .container = container.get()});
        container->dispose();
        container = std::make_unique<ProviderContainer>();
        marta.reset();
        AccountScreenTest::TearDown();
    }
    // Waits for the dialog before typing. A failed ASSERT leaves this helper alone, and the
    // calling test goes on.
    void typePassword(const QString& password, const QString& repeated) {
        ASSERT_TRUE(
            until([&] { return !dialogs().isEmpty() && named<QLineEdit>(dialogs().back(), "newPassword"); }));
        QTest::keyClicks(named<QLineEdit>(dialogs().back(), "newPassword"), password);
        QTest::keyClicks(named<QLineEdit>(dialogs().back(), "repeatPassword"), repeated);
    }
};

TEST_F(GoogleAccountTest, APasswordIsAddedAfterTheSameGoogleAccountConfirms) {
    auto* screen = open();
    ASSERT_NE(screen->createPasswordRow(), nullptr);
    click(screen->createPasswordRow());
    // Five letters, under the minimum of 8. Both fields match, so the length is the one thing
    // wrong.
    typePassword(QStringLiteral("corta"), QStringLiteral("corta"));
    ASSERT_TRUE(answer("continueGoogle"));
    ASSERT_TRUE(until([&] { return dialogTexts().contains(QStringLiteral("Usa al menos 8 caracteres.")); }));
    // The single request is the sign-in from SetUp: the length is checked before Google is
    // involved.
    EXPECT_EQ(google->asked, 1) << "the dialog stays open and Google is not asked";
    // Typed after what the field already holds, which gives "corta-larga", 11 letters. It also
    // shows that the refused attempt did not clear the fields.
    QTest::keyClicks(named<QLineEdit>(dialogs().back(), "newPassword"), QStringLiteral("-larga"));
    QTest::keyClicks(named<QLineEdit>(dialogs().back(), "repeatPassword"), QStringLiteral("-larga"));
    QTest::keyClick(named<QLineEdit>(dialogs().back(), "repeatPassword"), Qt::Key_Return);
    EXPECT_TRUE(barSays(QStringLiteral("Listo. Ya puedes entrar con tu correo y contraseña.")));
    EXPECT_EQ(google->asked, 2);
    // Signing in again with the e-mail and the new password proves that the backend stored it,
    // beyond the message on screen.
    await(marta->auth().signOut());
    await(
        marta->auth().signInWithPassword(QStringLiteral("marta@example.com"), QStringLiteral("corta-larga")));
    EXPECT_TRUE(marta->auth().currentSession().has_value());
}

TEST_F(GoogleAccountTest, AnotherGoogleAccountOrNoGoogleSaySo) {
    // The backend knows this token, so the refusal comes from the account being another one and
    // not from a bad token.
    backend.addGoogleIdToken(QStringLiteral("token-otro"), QStringLiteral("otro@example.com"));
    auto* screen = open();
    google->token = QStringLiteral("token-otro");
    click(screen->createPasswordRow());
    typePassword(QStringLiteral("una clave buena"), QStringLiteral("una clave buena"));
    ASSERT_TRUE(answer("continueGoogle"));
    EXPECT_TRUE(barSays(
        QStringLiteral("Esa cuenta de Google no es la de esta cuenta de Verallo. Elige la misma con la "
                       "que entraste (código: other_account).")));

    // Closes the first message so that the next check cannot be met by it.
    MessageBarManager::forContext(window.get())->closeCurrent();
    google->unavailable = true;
    click(screen->createPasswordRow());
    typePassword(QStringLiteral("una clave buena"), QStringLiteral("una clave buena"));
    ASSERT_TRUE(answer("continueGoogle"));
    EXPECT_TRUE(barSays(QStringLiteral("No se pudo abrir Google en este teléfono.")));
}

TEST_F(GoogleAccountTest, DeletingAGoogleAccountAsksGoogleAgain) {
    auto* screen = open();
    click(screen->deleteRow());
    ASSERT_TRUE(answer("continue"));
    // An account made through Google is confirmed with Google, so the second dialog offers that
    // button where the other accounts have a password field.
    ASSERT_TRUE(until(
        [&] { return !dialogs().isEmpty() && named<QPushButton>(dialogs().back(), "continueGoogle"); }));
    ASSERT_TRUE(answer("continueGoogle"));
    ASSERT_TRUE(until([&] { return !marta->auth().currentSession().has_value(); }));
    // The fresh token is what confirms the deletion: it is the one parameter sent, and no password
    // goes with it.
    EXPECT_EQ(lastParams("delete_my_account"), (Json{{"p_id_token", "token-marta"}}));
}

} // namespace
} // namespace verallo::test
