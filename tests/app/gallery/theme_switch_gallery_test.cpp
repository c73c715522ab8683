#include "gallery_support.h"

#include "app/ui/reduced_motion.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "support/contrast.h"
#include "support/event_loop.h"
#include "support/root_harness.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The sign-in screen and the shell as the program shows them, built light and switched at run time: the
// pictures of the switched theme, with every label checked against what lies around it.
const QSize wide(1280, 800), narrow(420, 800);

// Shoots the root as it is now at `size` into "switched-<name>.png" and checks every text on it.
void shoot(RootHarness& root, const QString& name, QSize size) {
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    root.app().resize(size);
    settleLayouts();
    const QImage shot = root.app().grab().toImage();
    EXPECT_FALSE(isOneColour(shot, 3)) << name.toStdString();
    EXPECT_TRUE(shot.save(QStringLiteral("%1/switched-%2.png").arg(dir, name)));
    EXPECT_GT(expectReadableTexts(&root.app(), shot, name), 0);
}

TEST(ThemeSwitchGallery, SignInAndShellSwitchedAtRunTime) {
    ScopedReduceMotion still{true};
    RootHarness root;

    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    root.switchTo(ThemeMode::Dark);
    shoot(root, QStringLiteral("login-dark-wide"), wide);
    shoot(root, QStringLiteral("login-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    shoot(root, QStringLiteral("login-light-narrow"), narrow);

    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
    root.switchTo(ThemeMode::Dark);
    shoot(root, QStringLiteral("shell-dark-wide"), wide);
    shoot(root, QStringLiteral("shell-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    shoot(root, QStringLiteral("shell-light-wide"), wide);
}

// The welcome screen of a user without a business, both steps, switched to dark with the screen open; the
// province list open over it.
TEST(ThemeSwitchGallery, OnboardingSwitchedAtRunTime) {
    ScopedReduceMotion still{true};
    RootHarness root(wide, RootHarness::Member::Newcomer);
    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/bienvenida")));
    root.switchTo(ThemeMode::Dark);
    shoot(root, QStringLiteral("onboarding-name-dark-wide"), wide);
    shoot(root, QStringLiteral("onboarding-name-dark-narrow"), narrow);

    auto* screen = root.app().findChild<OnboardingScreen*>();
    ASSERT_NE(screen, nullptr);
    screen->nameField()->setText(QStringLiteral("Bodega El Sol"));
    screen->continueToLocation();
    auto* province = screen->findChild<QComboBox*>(QStringLiteral("province"));
    ASSERT_NE(province, nullptr);
    ASSERT_TRUE(runUntil([&] { return province->isVisible() && province->count() > 0; }));
    shoot(root, QStringLiteral("onboarding-location-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    root.switchTo(ThemeMode::Dark);
    shoot(root, QStringLiteral("onboarding-location-dark-wide"), wide);

    province->showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = province->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QImage list = popup->grab().toImage();
    EXPECT_FALSE(isOneColour(list, 3));
    EXPECT_TRUE(list.save(QStringLiteral(VERALLO_GALLERY_DIR "/switched-onboarding-province-list-dark.png")));
    province->hidePopup();
}

// The screen that asks an administrator for the business's location, switched to dark while it is open.
TEST(ThemeSwitchGallery, LocationRequiredSwitchedAtRunTime) {
    ScopedReduceMotion still{true};
    RootHarness root(wide, RootHarness::Member::AdminWithoutLocation);
    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/ubicacion-obligatoria")));
    root.switchTo(ThemeMode::Dark);
    shoot(root, QStringLiteral("location-dark-wide"), wide);
    shoot(root, QStringLiteral("location-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    shoot(root, QStringLiteral("location-light-narrow"), narrow);
}

} // namespace
