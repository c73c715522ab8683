/*
 * Takes pictures of the screens shown to a signed-in user without a usable membership: the
 * onboarding steps, the membership error and the request for a location. `shoot` builds a new
 * container and screen for each theme and size, so the function passed to it runs four times and
 * must bring the screen to the wanted state by itself. The membership provider is the main switch:
 * it either finds no membership or fails.
 */
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/backend/backend_fixture.h"
#include "core/errors.h"
#include "core/providers.h"
#include "features/catalog/data/cuba_geo.h"
#include "features/catalog/ui/location_picker.h"
#include "features/onboarding/ui/location_required_screen.h"
#include "features/onboarding/ui/membership_error_screen.h"
#include "features/onboarding/ui/onboarding_screen.h"
#include "support/pick_in_list.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace verallo;
using namespace verallo::test;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

class OnboardingGallery : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(dir));
        // Needs the backend that the base `SetUp` prepares, so it comes after it.
        signIn();
    }
    void TearDown() override {
        // `shoot` ends on the dark theme, so light is put back for the tests that follow.
        applyTheme(buildTheme(Brightness::Light, false));
        BackendTest::TearDown();
    }

    // Two provinces are enough for the pickers. The names picked in the tests must match this map
    // exactly, accents included.
    std::unique_ptr<ProviderContainer> newContainer(bool failingMembership) {
        std::vector<Override> overrides{backendProvider.overrideWithValue(client.get()),
                                        cubaGeoProvider.overrideWithValue(GeoMap{
                                            {u("La Habana"), {u("Playa"), u("Plaza de la Revolución")}},
                                            {u("Santiago de Cuba"), {u("Palma Soriano")}}})};
        if (failingMembership)
            overrides.push_back(
                membershipProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Membership>> {
                    // The message has a second line, so the picture shows how the screen deals
                    // with a technical text of more than one line.
                    throw StateError(QStringLiteral("Failed host lookup: api.verallo.app (errno = 7)\nmore"));
                    // Not reached, but it makes the lambda a coroutine. The exception then ends up
                    // in the returned task, where the provider sees a failed load, and is not
                    // thrown straight at the caller.
                    co_return std::nullopt;
                }));
        else
            overrides.push_back(membershipProvider.overrideWith(
                [](Ref&) -> QCoro::Task<std::optional<Membership>> { co_return std::nullopt; }));
        return std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Builds each screen state at both sizes and both brightnesses and writes it as a PNG.
    void shoot(const QString& name, bool failingMembership,
               const std::function<QWidget*(ProviderContainer&)>& build) {
        struct Size {
            const char* name;
            QSize size;
        };
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            // Set before the screen is built, so each picture shows a screen made in its theme,
            // not one that was switched.
            applyTheme(buildTheme(brightness, false));
            for (const Size& size : {Size{"wide", {1280, 800}}, Size{"narrow", {420, 800}}}) {
                // Declared before the screen, which uses it, so the container is still alive if
                // the screen is destroyed at the end of the scope.
                auto container = newContainer(failingMembership);
                std::unique_ptr<QWidget> screen(build(*container));
                screen->setAutoFillBackground(true);
                screen->resize(size.size);
                screen->show();
                // Several rounds, because handling one event can post others, such as a new layout
                // after a resize.
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                const QImage image = renderAt(screen.get(), 2);
                const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(dir, name, QString::fromLatin1(size.name),
                                              brightness == Brightness::Dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"));
                EXPECT_TRUE(image.save(file)) << file.toStdString();
                EXPECT_FALSE(isOneColour(image, 3));
                // Done for the light pictures alone, once per size, as the themes differ in
                // colour. `chopped(4)` takes ".png" off the path to give the base name.
                if (brightness == Brightness::Light)
                    expectNoAmountCut(screen.get(), file.chopped(4), file);
                // Destroys the screen, then whatever it released with `deleteLater`, while its
                // container still exists.
                screen.reset();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }

    // Motion stays reduced for as long as the fixture lives, so no picture catches a half-finished
    // animation.
    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

} // namespace

TEST_F(OnboardingGallery, OnboardingSteps) {
    shoot(QStringLiteral("onboarding-name"), false, [](ProviderContainer& container) {
        auto* screen = new OnboardingScreen(container, nullptr);
        screen->nameField()->setText(u("Bodega El Sol"));
        return screen;
    });
    shoot(QStringLiteral("onboarding-location"), false, [](ProviderContainer& container) {
        auto* screen = new OnboardingScreen(container, nullptr);
        screen->nameField()->setText(u("Bodega El Sol"));
        // The name is filled in first, as this step follows the one that asks for it.
        screen->continueToLocation();
        // Shown here, before `shoot` resizes it, because the picks below work on a visible picker.
        screen->show();
        // Province before municipality: the second list depends on the first choice.
        pick(screen->picker(), "province", u("La Habana"));
        pick(screen->picker(), "municipality", u("Plaza de la Revolución"));
        return screen;
    });
}

TEST_F(OnboardingGallery, MembershipError) {
    shoot(QStringLiteral("membership-error"), true, [](ProviderContainer& container) {
        auto* screen = new MembershipErrorScreen(container, nullptr);
        // The load fails asynchronously, so the screen is handed over after the error has reached
        // the provider. Otherwise the picture could show the state before it.
        runUntil([&] { return container.read(membershipProvider).hasError(); });
        return screen;
    });
}

TEST_F(OnboardingGallery, LocationRequired) {
    shoot(QStringLiteral("location-required"), false,
          [](ProviderContainer& container) { return new LocationRequiredScreen(container, nullptr); });
    shoot(QStringLiteral("location-required-chosen"), false, [](ProviderContainer& container) {
        auto* screen = new LocationRequiredScreen(container, nullptr);
        screen->show();
        pick(screen->picker(), "province", u("Santiago de Cuba"));
        pick(screen->picker(), "municipality", u("Palma Soriano"));
        return screen;
    });
}
