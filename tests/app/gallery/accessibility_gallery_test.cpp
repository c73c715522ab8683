/*
 * Renders the accessibility screen under four mixes of theme, contrast, text scale and window
 * size, and saves each as a PNG. The settings are first written to a fresh database, the screen
 * loads them through the provider container, and the picture is taken once its controls show the
 * stored values. The theme is shared by the whole process, so the fixture puts the light one back
 * after each test.
 */
#include "gallery_support.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/accessibility/ui/accessibility_screen.h"
#include "support/event_loop.h"
#include "support/settle.h"
#include <QAbstractButton>
#include <QCheckBox>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The scale must be exactly 1.0, 1.15 or 1.3: the wait in the test treats other values as the
// first choice.
struct A11yShot {
    const char* name;
    Brightness brightness;
    bool highContrast;
    double scale;
    QSize size;
};

void PrintTo(const A11yShot& shot, std::ostream* out) {
    *out << shot.name;
}

class AccessibilityGallery : public ::testing::TestWithParam<A11yShot> {
protected:
    // Runs even when an ASSERT ended the test early, so a dark or high-contrast theme can't leak
    // into later tests.
    ~AccessibilityGallery() override { applyTheme(buildTheme(Brightness::Light, false)); }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

// "Letra y contraste" with the settings it shows already stored.
TEST_P(AccessibilityGallery, LetterAndContrast) {
    ASSERT_TRUE(QDir().mkpath(dir));
    const A11yShot& shot = GetParam();
    applyTheme(buildTheme(shot.brightness, shot.highContrast));
    QTemporaryDir folder;
    auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
    await(database->setValue(QStringLiteral("a11y_text_scale"), QString::number(shot.scale)));
    await(database->setValue(QStringLiteral("a11y_high_contrast"),
                             shot.highContrast ? QStringLiteral("1") : QStringLiteral("0")));
    {
        // The container is declared before the screen that refers to it, and the inner block ends
        // both before the deferred deletions are sent below.
        ProviderContainer container({databaseProvider.overrideWithValue(database)});
        auto screen = std::make_unique<AccessibilityScreen>(container);
        screen->setAutoFillBackground(true);
        screen->resize(shot.size);
        screen->show();
        // Stored values arrive asynchronously. A scale of 1.15, for example, must select choice 1
        // before the picture is taken.
        ASSERT_TRUE(runUntil([&] {
            container.flush();
            QCoreApplication::processEvents();
            return screen->sizeChoice()->selected() == (shot.scale == 1.3    ? 2
                                                        : shot.scale == 1.15 ? 1
                                                                             : 0) &&
                   screen->contrastSwitch()->isChecked() == shot.highContrast;
        }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QImage image = renderAt(screen.get());
        EXPECT_TRUE(
            image.save(QStringLiteral("%1/accessibility-%2.png").arg(dir, QString::fromLatin1(shot.name))));
        screen.reset();
        settle(*database, {.rounds = 4});
    }
    // A plain processEvents call doesn't carry out deleteLater requests made outside an event
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, AccessibilityGallery,
    ::testing::Values(A11yShot{"wide-light", Brightness::Light, false, 1.0, {1100, 760}},
                      A11yShot{"wide-dark", Brightness::Dark, false, 1.15, {1100, 760}},
                      A11yShot{"narrow-light-contrast", Brightness::Light, true, 1.3, {420, 800}},
                      A11yShot{"narrow-dark-contrast", Brightness::Dark, true, 1.0, {420, 800}}),
    [](const auto& info) {
        // Test names can't contain hyphens, so "wide-light" becomes "wide_light"; the image file
        // keeps the hyphen.
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace
