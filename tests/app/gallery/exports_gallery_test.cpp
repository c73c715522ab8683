#include "screen_gallery.h"

#include "app/ui/animated_size.h"
#include "features/exports/data/export_flow.h"
#include "features/exports/ui/export_screen.h"

using namespace verallo;
using namespace verallo::test;

namespace {

// The export screen of an administrator (all six kinds) and of a seller (sales and products), light and
// dark, narrow and wide where the column sits in the middle.
class ExportsGallery : public ScreenGallery {
protected:
    ExportsGallery() : ScreenGallery(QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC)) {}

    // The screen with `kind` chosen, its period block already where it goes.
    static QWidget* screenWith(ProviderContainer& container, ExportKind kind, ExportFormat format) {
        auto* screen = new ExportScreen(container);
        container.flush();
        screen->flow()->setFormat(format);
        screen->flow()->setKind(kind);
        screen->periodBlock()->animation()->setCurrentTime(280);
        return screen;
    }
};

TEST_F(ExportsGallery, Administrator) {
    shootPage(containerOver(true, {}), QStringLiteral("export-admin-narrow"), {420, 1000},
              [](ProviderContainer& container) {
                  return screenWith(container, ExportKind::sales, ExportFormat::xlsx);
              });
    shootPage(containerOver(true, {}), QStringLiteral("export-admin-wide"), {1100, 900},
              [](ProviderContainer& container) {
                  return screenWith(container, ExportKind::inventory, ExportFormat::csv);
              });
    shootPage(containerOver(true, {}), QStringLiteral("export-admin-report"), {420, 1000},
              [](ProviderContainer& container) {
                  return screenWith(container, ExportKind::report, ExportFormat::xlsx);
              });
}

TEST_F(ExportsGallery, Seller) {
    shootPage(containerOver(false, {}), QStringLiteral("export-seller"), {420, 860},
              [](ProviderContainer& container) {
                  return screenWith(container, ExportKind::sales, ExportFormat::pdf);
              });
    shootPage(containerOver(false, {}), QStringLiteral("export-seller-products"), {420, 860},
              [](ProviderContainer& container) {
                  return screenWith(container, ExportKind::products, ExportFormat::xlsx);
              });
}

} // namespace
