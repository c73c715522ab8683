#pragma once

#include "app/root/verallo_app.h"
#include "app/router/app_routes.h"
#include "app/router/router.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/auth/ui/login_screen.h"
#include "features/features.h"
#include "support/business_time_guard.h"
#include "support/event_loop.h"
#include "support/fake_update_service.h"
#include "support/test_client.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace verallo::test {

// The whole program over the test backend, driven as a user drives it: the real root, router, screens,
// session and database. The root's sync hooks are left out (no periodic passes); what a screen syncs by
// itself still goes through the application's sync service.
class AppRoad : public ::testing::Test {
protected:
    AppRoad() { registerFeatures(); }
    ~AppRoad() override { stop(); }

    // Builds the container and the root over `client`, the database file and what the session store holds.
    void start(BackendClient* client) {
        const QString path = dataDir.filePath(QStringLiteral("verallo.sqlite"));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
        });
        app = std::make_unique<VeralloApp>(*container,
                                           SyncHooks{[](const QString&) {}, [](const QString&, bool) {}});
        QObject::connect(container->read(routerProvider), &Router::locationChanged,
                         [this](const QString& at) { seen << at; });
        app->resize(1280, 800);
        app->show();
    }

    // What quitting the program does to it: the window and every value of the container go, and the
    // database lets go of its file.
    void stop() {
        if (!container)
            return;
        std::weak_ptr<AppDatabase> database;
        if (container->contains(databaseProvider))
            database = container->read(databaseProvider);
        app.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(runUntil([&] { return database.expired(); }));
    }

    bool waitFor(const std::function<bool()>& done) {
        return runUntil([&] {
            if (container)
                container->flush();
            return done();
        });
    }

    QString location() const { return container->read(routerProvider)->currentLocation(); }

    // The one screen of type T the user sees now; null when none is shown.
    template <typename T> T* shown() const {
        for (T* screen : app->findChildren<T*>())
            if (screen->isVisible())
                return screen;
        return nullptr;
    }

    // The screen of type T once it is the page shown at `at`.
    template <typename T> T* reach(const QString& at) {
        T* screen = nullptr;
        EXPECT_TRUE(waitFor([&] {
            screen = location() == at ? shown<T>() : nullptr;
            return screen != nullptr;
        })) << "at "
            << location().toStdString() << ", waiting for " << at.toStdString();
        return screen;
    }

    static KeyButton* button(QWidget* screen, const QString& label) {
        for (KeyButton* each : screen->findChildren<KeyButton*>())
            if (each->spec().label == label && each->isVisible())
                return each;
        return nullptr;
    }

    static void click(QWidget* target) {
        ASSERT_NE(target, nullptr);
        if (auto* key = qobject_cast<KeyButton*>(target))
            ASSERT_TRUE(key->isEnabledButton()) << key->spec().label.toStdString();
        ASSERT_TRUE(target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    static void tick(QCheckBox* box, bool on) {
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != on)
            QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->isChecked(), on) << box->text().toStdString();
    }

    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Opens one of the location picker's lists and chooses `text` in it with the keyboard.
    void pick(QWidget* picker, const char* list, const QString& text) {
        auto* box = picker->findChild<QComboBox*>(QString::fromLatin1(list));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(
            waitFor([&] { return box->isVisible() && box->isEnabled() && box->findText(text) >= 0; }));
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(box->findText(text), box->modelColumn()));
        QTest::keyClick(box->view(), Qt::Key_Return);
        EXPECT_EQ(box->currentText(), text);
    }

    LoginScreen* openedLogin() {
        LoginScreen* login = nullptr;
        EXPECT_TRUE(waitFor([&] {
            login = location() == QStringLiteral("/login") ? shown<LoginScreen>() : nullptr;
            return login && login->isOpened();
        })) << location().toStdString();
        return login;
    }

    std::optional<QString> stored(const QString& key) {
        return await(container->read(databaseProvider)->getValue(key));
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};
    BusinessTimeGuard timeGuard;
    FakeUpdateService updates;
    TestClient net{&clock};
    QTemporaryDir dataDir;
    QStringList seen;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<VeralloApp> app;
};

} // namespace verallo::test
