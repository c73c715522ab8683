/*
 * Takes pictures of the catalogue design editor and of its preview in three layouts. The seed puts
 * generated photos into the fake backend's storage and their addresses into the business and
 * product rows; productsOnDevice() then syncs the products before a screen is built. ready() waits
 * for the editor and afterwards for the preview's pictures, by comparing the images it draws with
 * the number its spec calls for. The tests then change the flow, scroll to a section and shoot it,
 * or copy the flow's data into separate previews.
 */
#include "demo_shop_gallery.h"
#include "gallery_support.h"

#include "app/theme/theme.h"
#include "app/ui/plain_label.h"
#include "app/ui/reduced_motion.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/catalog_design/data/customize_catalog_flow.h"
#include "features/catalog_design/data/design_products.h"
#include "features/catalog_design/ui/catalog_preview.h"
#include "features/catalog_design/ui/content_sections.h"
#include "features/catalog_design/ui/customize_catalog_screen.h"
#include "features/catalog_design/ui/look_sections.h"
#include "features/catalog_design/ui/products_section.h"
#include "features/products/data/product_image_cache.h"
#include "features/products/data/product_outbox_kinds.h"
#include "support/backend/catalog_procedures.h"
#include "support/backend/catalog_theme_procedures.h"
#include "support/event_loop.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;
using namespace verallo::test;

namespace {

// The part of a public address between the backend's own url and an object's path. putObject()
// takes the path without it, while the rows hold the full address built by objectUrl().
const QString kObjects = QStringLiteral("/storage/v1/object/public/productos/");

// A made-up photo: a diagonal blend of two colours with a round spot, as a JPEG.
QByteArray photo(QSize size, QColor from, QColor to) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient blend(0, 0, size.width(), size.height());
    blend.setColorAt(0, from);
    blend.setColorAt(1, to);
    // A new QImage starts with undefined pixels; this opaque fill covers the whole rectangle
    // before the half-transparent spot is blended over it.
    painter.fillRect(image.rect(), blend);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 90));
    painter.setPen(Qt::NoPen);
    // The spot scales with the image: at 720 by 300 its centre is (504, 120) and its radius 75.
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.4), size.height() * 0.25,
                        size.height() * 0.25);
    painter.end();
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 85);
    return jpeg;
}

// The demo shop's design with its cover, its logo and photos of three products, shot light and then dark.
class CatalogDesignGallery : public DemoShopGallery {
protected:
    // Declared before scopedClock, which is built from it. Members are destroyed in reverse order,
    // so the clock outlives its user.
    FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::UTC)};
    ScopedClock scopedClock{clock};
    ScopedReduceMotion still{true};

    QString objectUrl(const QString& path) { return net.backend.url() + kObjects + path; }

    void seed() override {
        installCatalogProcedures(net.backend);
        installCatalogThemeProcedures(net.backend);
        seedDemoCatalogTheme(net.backend, shop.businessId);
        const QString cover = shop.businessId + QStringLiteral("/brand/portada-1.jpg");
        const QString logo = shop.businessId + QStringLiteral("/brand/logo-1.jpg");
        // Stored under the same paths that objectUrl() turns into cover_url and logo_url below. A
        // path changed in only one of the two places would leave ready() waiting for a picture
        // that cannot be fetched.
        net.backend.putObject(cover, photo({720, 300}, QColor(0xE8, 0x59, 0x0C), QColor(0xF0, 0x8C, 0x00)));
        net.backend.putObject(logo, photo({200, 200}, QColor(0x2F, 0x9E, 0x44), QColor(0x0B, 0x72, 0x85)));
        Json& business = net.backend.table(QStringLiteral("businesses"))[0];
        business["catalog_theme"]["cover_url"] = sstr(objectUrl(cover));
        business["catalog_theme"]["logo_url"] = sstr(objectUrl(logo));
        business["settings"]["catalog_description"] = "Víveres, bebidas y aseo para el barrio desde 1998.";
        Json& products = net.backend.table(QStringLiteral("products"));
        const QColor shades[][2] = {{QColor(0xD6, 0x33, 0x6C), QColor(0x86, 0x2E, 0x9C)},
                                    {QColor(0x0A, 0x6C, 0xFF), QColor(0x0B, 0x72, 0x85)},
                                    {QColor(0xF0, 0x8C, 0x00), QColor(0xC9, 0x2A, 0x2A)}};
        // The bound matches the three colour pairs in shades, and the products table needs at
        // least three rows.
        for (int i = 0; i < 3; ++i) {
            const QString path = shop.businessId + QStringLiteral("/p-%1.jpg").arg(i);
            net.backend.putObject(path, photo({400, 400}, shades[i][0], shades[i][1]));
            products[i]["image_url"] = sstr(objectUrl(path));
        }
    }

    void TearDown() override {
        net.backend.releaseHangingConnections();
        DemoShopGallery::TearDown();
    }

    // Brings the seeded product rows to the device. The tests call it before opening the editor,
    // since ready() waits for visible products.
    void productsOnDevice() { await(sync->refresh(kProductsRefresh, shop.businessId)); }

    // Waits for the editor, the products and the pictures the preview asks for.
    void ready(CustomizeCatalogScreen& screen) {
        // This wait comes first because the next one dereferences the preview, which needs a
        // loaded editor.
        ASSERT_TRUE(runUntil([&] {
            settle();
            return screen.body() != nullptr && !screen.flow()->visible().isEmpty() &&
                   screen.flow()->categoriesKnown();
        }));
        settle();
        // EXPECT rather than ASSERT: a picture that does not arrive fails the test, but the
        // function still returns normally and the shots are taken.
        EXPECT_TRUE(runUntil([&] {
            settle();
            return picturesIn(*screen.preview()) == picturesWanted(*screen.preview());
        }));
    }

    // Counts the image operations in the preview's drawing list; a true comparison adds 1, a false
    // one 0. Compared with picturesWanted(), this tells when the pictures have arrived.
    static int picturesIn(const CatalogPreview& preview) {
        int count = 0;
        for (const PreviewOp& op : preview.ops())
            count += op.kind == PreviewOp::Kind::Image;
        return count;
    }

    // The cover, the logo and the photos of the items the layout draws.
    static int picturesWanted(const CatalogPreview& preview) {
        const CatalogPreviewSpec& spec = preview.spec();
        const QString layout = spec.theme.layout.value_or(QStringLiteral("grid2"));
        // An unset layout counts as grid2. These numbers must match how many items the preview
        // draws in each layout, or the waits that compare the two counts cannot succeed.
        const int drawn = layout == QLatin1String("large") ? 1 : layout == QLatin1String("list") ? 3 : 2;
        int wanted = int(spec.theme.cover.has_value()) + int(spec.theme.logo.has_value());
        // mid() copes with a list shorter than drawn. With a cover, a logo and a photo on each
        // drawn item, list wants 1 + 1 + 3 = 5 pictures, grid2 wants 4 and large wants 3.
        for (const PreviewItem& item : spec.items.mid(0, drawn))
            wanted += item.imageUrl.has_value();
        return wanted;
    }

    void scrollTo(CustomizeCatalogScreen& screen, QWidget* section) {
        screen.body()->formScroll()->ensureWidgetVisible(section, 0, 0);
        QScrollBar* bar = screen.body()->formScroll()->verticalScrollBar();
        // Puts the section's top 8 pixels below the top edge of the view: a section at y 500 in
        // the scrolled content gives 492. The bar clamps the value to its range, so a section near
        // the end may sit lower.
        bar->setValue(section->mapTo(screen.body()->formScroll()->widget(), QPoint(0, 0)).y() - 8);
        settle();
    }
};

TEST_F(CatalogDesignGallery, EditorWideAndNarrow) {
    productsOnDevice();
    CustomizeCatalogScreen screen(*container);
    screen.resize(1200, 1500);
    screen.show();
    ready(screen);
    shoot(QStringLiteral("catalog-design-wide"), &screen, {1200, 1500});
    shoot(QStringLiteral("catalog-design-narrow"), &screen, {440, 1500});
}

TEST_F(CatalogDesignGallery, EditorSections) {
    productsOnDevice();
    CustomizeCatalogScreen screen(*container);
    screen.resize(1200, 1300);
    screen.show();
    ready(screen);
    screen.palette()->toggle();
    screen.flow()->setAccentText(QStringLiteral("#FFD60A"));
    screen.palette()->takeFields();
    screen.flow()->edit([](CatalogTheme& t) {
        t.profileBg = ZoneBg::gradient(QStringLiteral("#FFF4E0"), QStringLiteral("#F0EFEB"));
        t.productsBg = ZoneBg::solid(QStringLiteral("#E2ECE9"));
    });
    settle();
    scrollTo(screen, screen.palette());
    shoot(QStringLiteral("catalog-design-colors"), &screen, {1200, 1300});
    scrollTo(screen, screen.look());
    shoot(QStringLiteral("catalog-design-look"), &screen, {1200, 1300});
    scrollTo(screen, screen.images());
    shoot(QStringLiteral("catalog-design-content"), &screen, {1200, 1300});
    scrollTo(screen, screen.products());
    shoot(QStringLiteral("catalog-design-products"), &screen, {1200, 1300});
    scrollTo(screen, screen.message());
    shoot(QStringLiteral("catalog-design-message"), &screen, {1200, 1300});
}

TEST_F(CatalogDesignGallery, EditorRefusals) {
    productsOnDevice();
    CustomizeCatalogScreen screen(*container);
    screen.resize(1200, 1300);
    screen.show();
    ready(screen);
    screen.flow()->setTaglineText(QStringLiteral("Lo <mejor> del barrio"));
    screen.flow()->setWaMessageText(QStringLiteral("Hola {cliente}"));
    screen.flow()->setSocialText(QStringLiteral("tiktok"), QStringLiteral("https://www.tiktok.com/bodega"));
    screen.texts()->takeFields();
    screen.message()->takeFields();
    // The save is awaited and the screen settled before scrolling, so the shot shows the state the
    // save left behind.
    await(screen.flow()->save());
    settle();
    scrollTo(screen, screen.texts());
    shoot(QStringLiteral("catalog-design-errors"), &screen, {1200, 1300});
}

TEST_F(CatalogDesignGallery, PreviewInEachLayout) {
    productsOnDevice();
    CustomizeCatalogScreen screen(*container);
    // This screen is not shown; it is loaded for its flow, which supplies the theme, presets,
    // products and texts for the previews below.
    ready(screen);
    const auto cache = container->read(productImageCacheProvider);
    QWidget page;
    auto* row = new QHBoxLayout(&page);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    const struct {
        const char* layout;
        const char* mode;
        const char* font;
        const char* corners;
    } looks[] = {{"grid2", "light", "sans", "soft"},
                 {"list", "light", "serif", "straight"},
                 {"large", "dark", "rounded", "round"}};
    QList<CatalogPreview*> previews;
    for (const auto& look : looks) {
        auto* preview = new CatalogPreview(cache);
        CatalogPreviewSpec spec;
        // A copy of the loaded theme, so the changes below stay within this one spec.
        spec.theme = screen.flow()->theme();
        spec.theme.layout = QLatin1String(look.layout);
        spec.theme.mode = QLatin1String(look.mode);
        spec.theme.font = QLatin1String(look.font);
        spec.theme.corners = QLatin1String(look.corners);
        spec.theme.showStock = true;
        if (QLatin1String(look.layout) == QLatin1String("list"))
            spec.theme.profileBg = ZoneBg::gradient(QStringLiteral("#DFE7FD"), QStringLiteral("#CDEAFF"));
        spec.presets = screen.flow()->presets();
        spec.businessName = screen.flow()->businessName();
        // Takes spec.theme as input, so it has to come after the layout and stock settings above.
        spec.items = previewItems(spec.theme, screen.flow()->visible());
        spec.description = screen.flow()->descriptionText();
        spec.categories = screen.flow()->categoryNames().mid(0, 3);
        // A fixed time keeps the picture independent of the wall clock. It is local time, unlike
        // the fixture's clock, which is set in UTC.
        spec.now = QDateTime(QDate(2026, 12, 15), QTime(11, 0));
        preview->setSpec(spec);
        auto* column = new QVBoxLayout;
        column->addWidget(
            plainLabel(QLatin1String(look.layout) + QStringLiteral(" · ") + QLatin1String(look.mode),
                       withSecondaryColor(appTextTheme().labelLarge)));
        column->addWidget(preview);
        column->addStretch(1);
        // Until this call the column belongs to no widget. Adding it to the page's layout makes
        // the page the parent of the label and the preview, so they are destroyed with it;
        // previews only holds plain pointers.
        row->addLayout(column);
        previews.append(preview);
    }
    page.resize(1240, 900);
    page.show();
    EXPECT_TRUE(runUntil([&] {
        settle();
        return std::all_of(previews.begin(), previews.end(), [](CatalogPreview* preview) {
            return picturesIn(*preview) == picturesWanted(*preview);
        });
    }));
    shoot(QStringLiteral("catalog-design-preview-layouts"), &page, {1240, 900});
}

} // namespace
