#include "gallery_support.h"

#include "app/ui/reduced_motion.h"
#include "support/contrast.h"
#include "support/root_harness.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The sign-in screen and the shell as the program shows them, built light and switched at run time: the
// pictures of the switched theme, with every label checked against what lies around it.
TEST(ThemeSwitchGallery, SignInAndShellSwitchedAtRunTime) {
    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    RootHarness root;
    const auto shoot = [&](const QString& name, QSize size) {
        root.app().resize(size);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage shot = root.app().grab().toImage();
        EXPECT_FALSE(isOneColour(shot, 3)) << name.toStdString();
        EXPECT_TRUE(shot.save(QStringLiteral("%1/switched-%2.png").arg(dir, name)));
        EXPECT_GT(expectReadableTexts(&root.app(), shot, name), 0);
    };
    const QSize wide(1280, 800), narrow(420, 800);

    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    root.switchTo(ThemeMode::Dark);
    shoot(QStringLiteral("login-dark-wide"), wide);
    shoot(QStringLiteral("login-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    shoot(QStringLiteral("login-light-narrow"), narrow);

    root.signIn();
    ASSERT_TRUE(root.reach(QStringLiteral("/inicio")));
    root.switchTo(ThemeMode::Dark);
    shoot(QStringLiteral("shell-dark-wide"), wide);
    shoot(QStringLiteral("shell-dark-narrow"), narrow);
    root.switchTo(ThemeMode::Light);
    shoot(QStringLiteral("shell-light-wide"), wide);
}

} // namespace
