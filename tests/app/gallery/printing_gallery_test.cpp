/*
 * Draws the printer screen at a wide and a narrow size, each in light and dark, and checks that
 * its texts are readable, its controls named and its amounts uncut. The printer choice is written
 * to a temporary database and the paired devices are set on a fake link; a container hands both to
 * the screen, whose search then fills the device rows. Every size starts over with its own
 * database, link and container.
 */
#include "gallery_support.h"

#include "support/contrast.h"
#include "support/readable_controls.h"

#include "app/theme/theme.h"
#include "app/ui/reduced_motion.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/printing/data/printers.h"
#include "features/printing/printing_fakes.h"
#include "features/printing/ui/printer_screen.h"
#include "features/printing/ui/printer_screen_flow.h"
#include "support/event_loop.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

class PrintingGallery : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir)); }
    // The theme belongs to the whole application and the test ends in dark, so light is put back
    // for whatever runs next.
    void TearDown() override { applyTheme(buildTheme(Brightness::Light, false)); }

    ScopedReduceMotion still{true};
    const QString dir = QStringLiteral(VERALLO_GALLERY_DIR);
};

} // namespace

// The printer screen with a Bluetooth printer chosen among two paired ones, drawn light, then dark after
// the theme switched while it was open.
TEST_F(PrintingGallery, PrinterScreen) {
    struct Size {
        const char* name;
        QSize size;
    };
    for (const Size& size : {Size{"wide", {1100, 1000}}, Size{"narrow", {420, 1150}}}) {
        // The previous size finished in dark, so the screen must be built under light again.
        applyTheme(buildTheme(Brightness::Light, false));
        QTemporaryDir folder;
        auto database = std::make_shared<AppDatabase>(folder.filePath(QStringLiteral("verallo.sqlite")));
        // Stored before the screen is built, so it opens with a printer already chosen. The
        // address equals that of the first device below, which makes that row the chosen one.
        await(database->setValue(QStringLiteral("printer.kind"), QStringLiteral("bluetooth")));
        await(database->setValue(QStringLiteral("printer.mac"), QStringLiteral("66:22:B1:0C:4E:01")));
        await(database->setValue(QStringLiteral("printer.name"), QStringLiteral("MTP-II")));
        await(database->setValue(QStringLiteral("printer.paper"), QStringLiteral("80")));
        auto link = std::make_shared<FakePrinterLink>();
        // The second device has no name, so the shot also covers a row with nothing but an address
        // to go by.
        link->devices = {{QStringLiteral("MTP-II"), QStringLiteral("66:22:B1:0C:4E:01")},
                         {QString(), QStringLiteral("DC:0D:30:A1:77:F2")}};
        {
            // This inner block ends the container before the database and its folder go away.
            ProviderContainer container({databaseProvider.overrideWithValue(database),
                                         printerLinkProvider.overrideWithValue(link),
                                         membershipProvider.overrideWithValue(std::nullopt)});
            auto screen = std::make_unique<PrinterScreen>(container);
            screen->setAutoFillBackground(true);
            screen->resize(size.size);
            screen->show();
            // The search and the database work must both be over before the rows are counted, or
            // the shot could catch a half-filled list.
            await(screen->flow()->search());
            drainDatabase(*database);
            ASSERT_EQ(screen->deviceRows().size(), 2);

            for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
                applyTheme(buildTheme(brightness, false));
                // A theme switch can change sizes, so the layouts settle before the image is
                // taken.
                settleLayouts();
                const QImage image = renderAt(screen.get(), 2);
                const QString file = QStringLiteral("%1/printer-%2-%3.png")
                                         .arg(dir, QString::fromLatin1(size.name),
                                              brightness == Brightness::Dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"));
                EXPECT_TRUE(image.save(file)) << file.toStdString();
                EXPECT_FALSE(isOneColour(image, 3));
                // Asking for more than ten texts keeps a page that lost its content from passing
                // for want of anything to check.
                EXPECT_GT(expectReadableTexts(screen.get(), image, file), 10);
                expectNamedControls(screen.get(), file);
            }
            const QString base = QStringLiteral("%1/printer-%2").arg(dir, QString::fromLatin1(size.name));
            expectNoAmountCut(screen.get(), base, base);
            // The screen goes first, while the container it was given is alive, and the database
            // is drained before that container ends.
            screen.reset();
            drainDatabase(*database);
        }
        // Objects waiting for deferred deletion are destroyed here, since no outer event loop runs
        // between two sizes to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
