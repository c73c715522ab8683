/*
 * Prepares and cleans up the surroundings of a screen picture: a fresh database, the light theme,
 * a container with fixed identity and the shooting sequence itself. `SetUp` must have run before
 * `containerOver`, which shares the database it opens. `shootPage` ties the rest together,
 * settling the page, adding a dialog if asked and taking everything down in order.
 */
#include "screen_gallery.h"

#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/animated_size.h"
#include "app/ui/screen_intro.h"
#include "app/ui/soft_dialog.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace verallo::test {

std::unique_ptr<ProviderContainer> ScreenGallery::containerOver(bool admin, std::vector<Override> overrides) {
    overrides.push_back(databaseProvider.overrideWithValue(database));
    overrides.push_back(
        membershipProvider.overrideWithValue(std::optional<Membership>(galleryMember(admin))));
    overrides.push_back(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u-1"))));
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

void ScreenGallery::SetUp() {
    ASSERT_TRUE(QDir().mkpath(dir));
    applyTheme(buildTheme(Brightness::Light, false));
    database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
}

void ScreenGallery::TearDown() {
    // The theme belongs to the whole application, so a test that ended in dark would pass it on to
    // the next one.
    applyTheme(buildTheme(Brightness::Light, false));
    // Pending work is drained while the database is still open to take it.
    drainDatabase(*database);
    await(database->close());
}

void ScreenGallery::settle(ProviderContainer& container, QWidget* page) {
    // Flushing providers can post events, and handling events can change providers again, so the
    // two alternate for a fixed number of rounds.
    for (int i = 0; i < 8; ++i) {
        container.flush();
        QCoreApplication::processEvents();
    }
    drainDatabase(*database);
    if (!page)
        return;
    for (ScreenIntro* intro : page->findChildren<ScreenIntro*>())
        intro->sizeBox()->animation()->setCurrentTime(ScreenIntro::kResizeMs);
    settleLayouts();
}

void ScreenGallery::shootPage(std::unique_ptr<ProviderContainer> container, const QString& name, QSize size,
                              const std::function<QWidget*(ProviderContainer&)>& make,
                              const std::function<SoftDialog*(QWidget*, ProviderContainer&)>& open) {
    {
        std::unique_ptr<QWidget> page(make(*container));
        page->setAutoFillBackground(true);
        page->resize(size);
        page->show();
        settle(*container, page.get());
        SoftDialog* dialog = open ? open(page.get(), *container) : nullptr;
        if (dialog)
            settle(*container, page.get());
        shootLightAndDark(page.get(), dir + QLatin1Char('/') + name, name, dialog);
        if (dialog)
            dialog->pop();
        // `processEvents` does not carry out deferred deletions, so they are sent by hand: here
        // for the popped dialog while its page still exists, and again after the page is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainDatabase(*database);
    container->dispose();
}

} // namespace verallo::test
