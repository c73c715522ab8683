#include "features/catalog_design/ui/catalog_preview.h"

#include "features/catalog_design/data/theme_rules.h"
#include "features/products/data/product_image_cache.h"
#include "support/backend/catalog_theme_procedures.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace verallo {
namespace {

QList<CatalogPreset> serverPresets() {
    QList<CatalogPreset> presets;
    for (const Json& item : catalogThemePresets())
        presets.append(CatalogPreset::fromJson(item));
    return presets;
}

PreviewItem item(const char* name, const char* price, std::optional<QString> tag = std::nullopt,
                 std::optional<int> stock = std::nullopt) {
    return PreviewItem{QString::fromUtf8(name), QString::fromUtf8(price), std::nullopt, std::move(tag),
                       stock};
}

struct Drawn {
    std::unique_ptr<CatalogPreview> preview;
    QStringList texts;
};

Drawn draw(CatalogPreviewSpec spec, int width = 360) {
    Drawn drawn{std::make_unique<CatalogPreview>(), {}};
    drawn.preview->setSpec(std::move(spec));
    drawn.preview->resize(width, drawn.preview->heightForWidth(width));
    drawn.texts = drawn.preview->texts();
    return drawn;
}

TEST(PreviewLook, FallbacksWithoutPresetsOrColours) {
    const PreviewLook look = PreviewLook::of(CatalogPreviewSpec{});
    EXPECT_EQ(look.page, PresetColors{});
    EXPECT_EQ(look.accent, catalog_colors::kDefaultAccent);
    EXPECT_EQ(look.accentInk, catalog_colors::kDefaultAccent) << "about 4.56 on white already reads";
    EXPECT_EQ(look.onAccent, catalog_colors::kWhite);
    EXPECT_EQ(look.radius, 12);
    EXPECT_DOUBLE_EQ(look.scale, 1.0);
    EXPECT_EQ(look.layout, "grid2");
    EXPECT_EQ(look.open, std::nullopt);
}

TEST(PreviewLook, ModeAccentCornersAndScale) {
    struct Case {
        const char* mode;
        bool systemDark;
        bool dark;
    };
    const Case modes[] = {{"dark", false, true},
                          {"auto", true, true},
                          {"auto", false, false},
                          {"light", true, false},
                          {"sepia", true, false}};
    const QList<CatalogPreset> presets = serverPresets();
    for (const Case& c : modes) {
        CatalogPreviewSpec spec;
        spec.presets = presets;
        spec.theme.mode = QLatin1String(c.mode);
        spec.systemDark = c.systemDark;
        const PreviewLook look = PreviewLook::of(spec);
        EXPECT_EQ(look.dark, c.dark) << c.mode;
        EXPECT_EQ(look.page, c.dark ? presets[0].dark : presets[0].light) << c.mode;
    }
    CatalogPreviewSpec spec;
    spec.presets = presets;
    spec.theme.palette = QStringLiteral("no-existe");
    spec.theme.accent = QStringLiteral("#FFD60A");
    spec.theme.corners = QStringLiteral("round");
    spec.theme.fontScale = 1.32;
    PreviewLook look = PreviewLook::of(spec);
    EXPECT_EQ(look.page, presets[0].light) << "an unknown palette takes the first";
    EXPECT_EQ(look.onAccent, catalog_colors::kBlack);
    EXPECT_GE(contrast(look.accentInk, look.page.bg), 4.5);
    EXPECT_EQ(look.radius, 22);
    EXPECT_NEAR(look.scale, 1.2, 1e-9);
    // With the server's inks the preview uses them as they are.
    spec.resolvedAccent = ResolvedAccent{QColor(0x11, 0x22, 0x33), QColor(0xEE, 0xDD, 0xCC), true};
    EXPECT_EQ(PreviewLook::of(spec).accentInk, QColor(0x11, 0x22, 0x33));
    spec.theme.mode = QStringLiteral("dark");
    EXPECT_EQ(PreviewLook::of(spec).accentInk, QColor(0xEE, 0xDD, 0xCC));
    spec.theme.profileBg = ZoneBg::solid(QStringLiteral("#1C1C1E"));
    look = PreviewLook::of(spec);
    EXPECT_EQ(look.nameColor, catalog_colors::kWhite);
    EXPECT_EQ(look.profileAccent, catalog_colors::kWhite);
    EXPECT_NEAR(look.profileSecondary.alphaF(), 0.8, 0.01);
}

TEST(CatalogPreview, WhatItShows) {
    CatalogPreviewSpec spec;
    spec.items = {item("Café", "1 500 CUP"), item("Ron", "800 CUP", QStringLiteral("low"), 2)};
    spec.theme.social = {{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/reel")},
                         {QStringLiteral("tiktok"), QStringLiteral("https://www.tiktok.com/@elsol")}};
    WeekHours week;
    spec.theme.hours = week;
    spec.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    const Drawn drawn = draw(spec, 520);
    const QStringList& texts = drawn.texts;
    for (const char* expected :
         {"?", "Mi negocio", "Cerrado ahora", "Instagram", "@elsol", "4,8 de 5 · 12 opiniones",
          "Lo más pedido", "-20 %", "1200 CUP ", "1 500 CUP", " · Disponible", "Últimas unidades",
          "800 CUP · Quedan 2", "Agregar"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Todo"))) << "no categories, no chips";
    // The struck-through price is the normal one.
    for (const PreviewOp& op : drawn.preview->ops())
        if (op.kind == PreviewOp::Kind::Text && op.text == QStringLiteral("1 500 CUP"))
            EXPECT_TRUE(op.font.strikeOut());

    spec.theme.hours.reset();
    spec.businessName = QStringLiteral("bodega");
    spec.categories = {QStringLiteral("Bebidas")};
    spec.theme.announcement = QStringLiteral("  Envío gratis  ");
    spec.theme.announcementEndsOn = QStringLiteral("2020-01-01");
    const QStringList again = draw(spec).texts;
    EXPECT_FALSE(again.contains(QStringLiteral("Cerrado ahora")));
    EXPECT_FALSE(again.contains(QStringLiteral("Abierto ahora")));
    EXPECT_TRUE(again.contains(QStringLiteral("B")));
    EXPECT_TRUE(again.contains(QStringLiteral("Todo")));
    EXPECT_TRUE(again.contains(QStringLiteral("Bebidas")));
    EXPECT_EQ(again.first(), "Envío gratis") << "shown whatever its end date";
}

TEST(CatalogPreview, EachLayoutTakesItsItems) {
    struct Case {
        const char* layout;
        int cards;
        bool discountChip;
    };
    const Case cases[] = {{"large", 1, true}, {"list", 3, false}, {"grid2", 2, true}, {"mosaico", 2, true}};
    for (const Case& c : cases) {
        CatalogPreviewSpec spec;
        spec.theme.layout = QLatin1String(c.layout);
        spec.items = {item("Uno", "100 CUP"), item("Dos", "200 CUP", QStringLiteral("new")),
                      item("Tres", "300 CUP"), item("Cuatro", "400 CUP")};
        const QStringList texts = draw(spec).texts;
        EXPECT_EQ(texts.count(QStringLiteral("Agregar")), c.cards) << c.layout;
        EXPECT_EQ(texts.contains(QStringLiteral("-20 %")), c.discountChip) << c.layout;
        EXPECT_TRUE(texts.contains(QStringLiteral("80 CUP ")))
            << "the first price line keeps the discount: " << c.layout;
    }
}

TEST(CatalogPreview, PriceDigitsNeverRunOutOfTheirCard) {
    // Far more digits than any machine integer holds.
    const QString digits = QStringLiteral("98765432109876543210987654321098765432109");
    EXPECT_EQ(discountedPriceText(digits + QStringLiteral(" CUP")),
              QStringLiteral("79012345687901234568790123456879012345687") + QStringLiteral(" CUP"));
    EXPECT_EQ(discountedPriceText(QStringLiteral("Gratis")), std::nullopt);
    EXPECT_EQ(discountedPriceText(QStringLiteral("1 499 CUP")), "1199 CUP");

    for (const char* layout : {"grid2", "list", "large"}) {
        CatalogPreviewSpec spec;
        spec.theme.layout = QLatin1String(layout);
        spec.theme.fontScale = 1.25;
        spec.items = {item("Primero", sstr(digits + QStringLiteral(" CUP")).c_str()),
                      item("Segundo", sstr(digits + QStringLiteral(" CUP")).c_str())};
        const Drawn drawn = draw(spec, 300);
        for (const PreviewOp& op : drawn.preview->ops()) {
            if (op.kind != PreviewOp::Kind::Text)
                continue;
            EXPECT_LE(op.rect.right(), 300 - 12 + 0.5) << layout << ": " << op.text.toStdString();
            EXPECT_LE(QFontMetricsF(op.font).horizontalAdvance(op.text), op.rect.width() + 1.0)
                << layout << ": " << op.text.toStdString();
        }
    }
}

TEST(CatalogPreview, CoversAndLogosOnlyOverHttps) {
    struct Case {
        const char* address;
        bool fetched;
    };
    const Case cases[] = {
        {"https://api.example.com/storage/v1/object/public/productos/b-1/brand/logo-1.jpg", true},
        {"http://api.example.com/storage/v1/object/public/productos/b-1/brand/logo-1.jpg", false},
        {"http://127.0.0.1:5432/storage/v1/object/public/productos/b-1/brand/logo-1.jpg", true},
        {"http://localhost/x.jpg", true},
        {"https://ana:secreto@api.example.com/x.jpg", false},
        {"ftp://api.example.com/x.jpg", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFetchableBrandImage(QLatin1String(c.address)), c.fetched) << c.address;

    // A logo the preview may not fetch is never asked for, and shows the fallback icon.
    auto cache = std::make_shared<ProductImageCache>(QStringLiteral("http://api.example.com"));
    CatalogPreview preview(cache);
    CatalogPreviewSpec spec;
    spec.theme.logo =
        QStringLiteral("http://api.example.com/storage/v1/object/public/productos/b-1/brand/logo-1.jpg");
    preview.setSpec(spec);
    preview.resize(360, preview.heightForWidth(360));
    EXPECT_EQ(cache->state(*spec.theme.logo, 88), ProductImageCache::State::Absent);
    EXPECT_FALSE(preview.texts().contains(QStringLiteral("?")));
}

QImage painted(const CatalogPreview& preview, int width, int ratio = 1) {
    QImage canvas(width * ratio, preview.heightForWidth(width) * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::magenta);
    QPainter painter(&canvas);
    preview.render(painter, width);
    return canvas;
}

QImage photoOfSide(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0xD6, 0x33, 0x6C));
    return image;
}

// The preview keeps what it drew under its texts from one keystroke to the next: after any edit it must
// paint exactly what a preview drawing the edited design for the first time paints.
TEST(CatalogPreview, AfterEachEditItPaintsWhatAFreshPreviewPaints) {
    const QString base = QStringLiteral("https://api.example.com");
    auto cache = std::make_shared<ProductImageCache>(base);
    const QString photo = base + QStringLiteral("/storage/v1/object/public/productos/b-1/p-1.jpg");
    CatalogPreviewSpec spec;
    spec.presets = serverPresets();
    spec.items = {item("Café", "1 500 CUP"), item("Ron", "800 CUP", QStringLiteral("low"), 2)};
    spec.items[0].imageUrl = photo;
    spec.categories = {QStringLiteral("Bebidas"), QStringLiteral("Granos")};
    spec.now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    constexpr int kWidth = 360;
    CatalogPreview edited(cache);
    edited.resize(kWidth, edited.heightForWidth(kWidth));

    struct Edit {
        const char* what;
        std::function<void(CatalogPreviewSpec&)> apply;
    };
    const std::vector<Edit> edits = {
        {"first drawing", [](CatalogPreviewSpec&) {}},
        {"a letter of the slogan", [](CatalogPreviewSpec& s) { s.theme.tagline = QStringLiteral("L"); }},
        {"another letter", [](CatalogPreviewSpec& s) { s.theme.tagline = QStringLiteral("Lo"); }},
        {"a slogan on two lines",
         [](CatalogPreviewSpec& s) {
             s.theme.tagline = QStringLiteral("Lo fresco del barrio, a tu puerta cada mañana y cada tarde");
         }},
        {"another accent", [](CatalogPreviewSpec& s) { s.theme.accent = QStringLiteral("#2F9E44"); }},
        {"square corners", [](CatalogPreviewSpec& s) { s.theme.corners = QStringLiteral("square"); }},
        {"a coloured products zone",
         [](CatalogPreviewSpec& s) { s.theme.productsBg = ZoneBg::solid(QStringLiteral("#FFF3BF")); }},
        {"the photo arrives",
         [&cache, &photo](CatalogPreviewSpec&) {
             for (const int side : {316, 76, 328, 152, 632})
                 cache->insert(photo, side, photoOfSide(side));
         }},
        {"a price", [](CatalogPreviewSpec& s) { s.items[1].priceText = QStringLiteral("950 CUP"); }},
        {"an announcement",
         [](CatalogPreviewSpec& s) { s.theme.announcement = QStringLiteral("Envío gratis"); }},
    };
    for (const Edit& edit : edits) {
        edit.apply(spec);
        edited.setSpec(spec);
        CatalogPreview fresh(cache);
        fresh.setSpec(spec);
        fresh.resize(kWidth, fresh.heightForWidth(kWidth));
        const QImage before = painted(edited, kWidth);
        EXPECT_EQ(before, painted(fresh, kWidth)) << edit.what;
        EXPECT_EQ(painted(edited, kWidth), before) << edit.what << ": drawn again unchanged";
    }
    const QList<PreviewOp>& ops = edited.ops();
    EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [](const PreviewOp& op) {
        return op.kind == PreviewOp::Kind::Image;
    })) << "the photo is drawn";
}

// A cover that fills its box to the last column: the picture is cut to the box, never past its own edge
// (a pixel past it would be black).
TEST(CatalogPreview, ACoverIsDrawnToItsEdgesInItsOwnColour) {
    const QString base = QStringLiteral("https://api.example.com");
    // Pictures wider and narrower than the box, as owners upload them, at widths the editor's column takes.
    for (const int kWidth : {360, 372, 392, 412})
        for (const QSize size :
             {QSize(720, 300), QSize(kWidth * 2, 240), QSize(1600, 900), QSize(500, 500)}) {
            auto cache = std::make_shared<ProductImageCache>(base);
            CatalogPreviewSpec spec;
            spec.theme.cover =
                base + QStringLiteral("/storage/v1/object/public/productos/b-1/brand/portada-1.jpg");
            QImage orange(size, QImage::Format_RGB32);
            orange.fill(QColor(0xE8, 0x59, 0x0C));
            cache->insert(*spec.theme.cover, kWidth * 2, orange);
            CatalogPreview preview(cache);
            preview.setSpec(spec);
            preview.resize(kWidth, preview.heightForWidth(kWidth));
            // On a sharp display, as the gallery draws it.
            const QImage canvas = painted(preview, kWidth, 2);
            const QList<PreviewOp>& ops = preview.ops();
            const auto cover = std::find_if(ops.begin(), ops.end(), [](const PreviewOp& op) {
                return op.kind == PreviewOp::Kind::Image;
            });
            ASSERT_NE(cover, ops.end());
            const QRect box = cover->rect.toAlignedRect() & canvas.rect();
            for (const int x : {box.left(), box.left() + 1, box.center().x(), box.right() - 1, box.right()}) {
                const QColor seen = canvas.pixelColor(x, box.center().y());
                EXPECT_LE(std::abs(seen.red() - 0xE8) + std::abs(seen.green() - 0x59) +
                              std::abs(seen.blue() - 0x0C),
                          12)
                    << size.width() << "x" << size.height() << " at " << kWidth << " px, column " << x << ": "
                    << seen.name().toStdString();
            }
        }
}

quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG of `side` × `side` one-bit pixels, all black: small as a file, huge once opened.
QByteArray hugePng(quint32 side) {
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = type + data;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(quint32(crc32Of(body)), crc.data());
        return out + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(side, header.data());
    qToBigEndian<quint32>(side, header.data() + 4);
    header[8] = 1; // bit depth
    header[9] = 0; // greyscale
    QByteArray rows(qsizetype(side) * (1 + (side + 7) / 8), '\0');
    QByteArray compressed = qCompress(rows, 9).mid(4); // qCompress puts a length before the zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) +
           chunk("IEND", {});
}

TEST(CatalogPreview, AHugePictureIsRefusedBeforeItIsOpened) {
    const QByteArray huge = hugePng(20000);
    EXPECT_LT(huge.size(), 1'000'000) << "the file itself is small";
    EXPECT_TRUE(ProductImageCache::decode(huge, 720).isNull());
    EXPECT_FALSE(ProductImageCache::decode(hugePng(600), 720).isNull()) << "a picture of a sane size opens";
}

} // namespace
} // namespace verallo
