#include "app/theme/fonts.h"
#include "app/ui/key_button.h"
#include "app/ui/labeled_field.h"
#include "features/auth/ui/login_screen.h"
#include "support/event_loop.h"
#include "support/root_harness.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The sign-in screen is the first screen built after a launch, before the theme was ever applied.
TEST(FirstScreen, ItsFieldsAreInTheApplicationFontAtTheThemeSize) {
    // The toolkit's own start, as in a new process.
    qApp->setStyleSheet(QString());
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    RootHarness root;
    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    auto* screen = root.app().findChild<LoginScreen*>();
    ASSERT_NE(screen, nullptr);
    const QFontInfo shown(screen->emailField()->font());
    EXPECT_EQ(shown.family().toStdString(), kInterFamily.toStdString());
    // Body text at the text scale of a 1280 px window.
    EXPECT_EQ(screen->emailField()->font().pixelSize(), qRound(15 * root.app().textScale()));

    // A wider window grows every text, the fields' too.
    root.app().resize(1600, 900);
    ASSERT_TRUE(runUntil([&] { return root.app().textScale() > 1.2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->emailField()->font().pixelSize(), qRound(15 * root.app().textScale()));
}

TEST(FirstScreen, AnErrorNeitherMovesTheFormSidewaysNorPushesItsLastButtonOutAt1280x800) {
    RootHarness root({1280, 800});
    ASSERT_TRUE(root.reach(QStringLiteral("/login")));
    auto* screen = root.app().findChild<LoginScreen*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(runUntil([&] { return screen->isOpened(); }));
    QCoreApplication::processEvents();
    const auto left = [&] { return screen->emailField()->mapTo(screen, QPoint(0, 0)).x(); };
    const int before = left();
    screen->submit();
    ASSERT_FALSE(screen->emailBox()->error().isEmpty());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(left(), before);
    KeyButton* last = nullptr;
    for (auto* button : screen->findChildren<KeyButton*>())
        if (button->isVisible() && button->spec().label == QStringLiteral("Buscar actualizaciones"))
            last = button;
    ASSERT_NE(last, nullptr);
    const QRect shown(last->mapTo(screen, QPoint(0, 0)), last->size());
    EXPECT_TRUE(screen->rect().contains(shown)) << shown.bottom();
}

} // namespace
