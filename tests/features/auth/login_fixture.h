#pragma once

#include "app/messages/message_bar.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/soft_dialog.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/google_id_token_source.h"
#include "core/backend/session_store.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/auth/ui/login_screen.h"
#include "support/backend/account_procedures.h"
#include "support/backend/onboarding_procedures.h"
#include "support/backend/test_backend.h"
#include "support/event_loop.h"
#include "support/test_client.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace verallo::test {

// The Google account chooser of a phone: hands out the queued tokens (none: the user backed out).
class FakeGoogleIdTokens : public GoogleIdTokenSource {
public:
    std::deque<std::optional<QString>> tokens;
    int asked = 0;
    QCoro::Task<std::optional<QString>> idToken() override {
        ++asked;
        std::optional<QString> token;
        if (!tokens.empty()) {
            token = tokens.front();
            tokens.pop_front();
        }
        co_return token;
    }
};

// A test backend with the account procedures, a client on it, a local database in a temporary folder and a
// fake clock; the screen is made by each test so it can set keys first.
class LoginTest : public ::testing::Test {
protected:
    static inline const QString kEmail = QStringLiteral("ana@example.com");
    static inline const QString kPassword = QStringLiteral("clave segura");

    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};
    std::shared_ptr<FakeGoogleIdTokens> google = std::make_shared<FakeGoogleIdTokens>();
    TestClient net{&clock, google};
    QTemporaryDir& folder = net.folder;
    TestBackend& backend = net.backend;
    std::unique_ptr<BackendClient>& client = net.client;
    std::shared_ptr<AppDatabase> database;
    // What the router gives the screen: the client and the database.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<LoginScreen> screen;
    QString userId;
    int authChanges = 0;
    CancelHandle authSubscription;

    void SetUp() override {
        ASSERT_NE(net.port, 0);
        installAccountProcedures(backend);
        userId = backend.addUser(kEmail, kPassword);
        database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        authSubscription = client->auth().onAuthStateChange([this] { ++authChanges; });
        authChanges = 0;
    }

    void TearDown() override {
        screen.reset();
        container.reset();
        backend.releaseHangingConnections();
        authSubscription.cancel();
        client.reset();
        database.reset();
    }

    LoginScreen& open(int width = 420, int height = 800, LoginScreenOptions options = {}) {
        if (!options.googleAvailable)
            options.googleAvailable = true;
        screen.reset();
        screen = std::make_unique<LoginScreen>(containerOver(database), std::move(options));
        screen->resize(width, height);
        screen->show();
        EXPECT_TRUE(runUntil([&] { return screen->isOpened(); }));
        return *screen;
    }

    // A container handing out the client and `over`, in place of the last one.
    ProviderContainer& containerOver(std::shared_ptr<AppDatabase> over) {
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWithValue(std::move(over)),
        });
        return *container;
    }

    std::optional<QString> value(const QString& key) { return await(database->getValue(key)); }
    void setValue(const QString& key, const QString& text) { await(database->setValue(key, text)); }

    void fill(const QString& email, const QString& password) {
        screen->emailField()->setText(email);
        screen->passwordField()->setText(password);
    }

    // Submits and waits until the screen is idle again.
    void submitAndWait() {
        screen->submit();
        ASSERT_TRUE(runUntil([&] { return !screen->isBusy(); }));
    }

    static void press(KeyButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabledButton()) << button->spec().label.toStdString();
        button->spec().onPressed();
    }

    SoftDialog* dialog() const { return screen->findChild<SoftDialog*>(); }

    // The text of the message bar on the screen; empty when none is shown.
    QString message() const {
        MessageBarManager* bars = MessageBarManager::forContext(screen.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }

    KeyButton* buttonIn(QWidget* parent, const QString& label) const {
        for (auto* button : parent->findChildren<KeyButton*>())
            if (button->spec().label == label)
                return button;
        return nullptr;
    }

    bool signedIn() const { return client->auth().currentSession().has_value(); }
};

} // namespace verallo::test
