/*
 * Checks the catalog design's value types without a backend: JSON goes in through fromJson, and
 * the fields or the text written by toJson are compared. Reading drops what it cannot use, while
 * writing gives one canonical text, and sameAs relies on that text to tell whether two designs
 * differ. Key order is part of the contract, so a stored design with keys unknown to the app can
 * be written back unchanged. The remaining tests cover the fallbacks of zones, presets and
 * resolved accents when a colour does not read.
 */
#include "features/catalog_design/data/catalog_theme.h"

#include "features/catalog_design/data/theme_rules.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

Json parsed(const char* text) {
    return Json::parse(text);
}

// Every stored value here must be readable without an exception, even null, an array or a bare
// string, which all give an empty design.
TEST(CatalogTheme, ReadingIsLenientAndWritingCanonical) {
    struct Case {
        const char* stored;
        const char* written;
    };
    const Case cases[] = {
        {"null", "{}"},
        {"[1,2]", "{}"},
        {R"("tema")", "{}"},
        // Texts are kept as read and written trimmed; a blank one is not written.
        {R"({"tagline":"   "})", "{}"},
        {R"({"tagline":"  Lo fresco  ","wa_message":" {pedido} "})",
         R"({"tagline":"Lo fresco","wa_message":"{pedido}"})"},
        // Values of the wrong type are dropped.
        {R"({"layout":3,"mode":"","show_stock":"si","font_scale":"1.1","featured":"p-1"})", "{}"},
        // An announcement needs its text; an end date alone is nothing.
        {R"({"announcement":{"text":"","ends_on":"2026-12-31"}})", "{}"},
        {R"({"announcement":{"text":" Envío gratis ","ends_on":"2026-12-31"}})",
         R"({"announcement":{"text":"Envío gratis","ends_on":"2026-12-31"}})"},
        // One day of hours gives all seven, the others closed.
        {R"({"hours":{"mon":{"open":"09:00","close":"18:00"},"tue":{"open":"09:00"}}})",
         R"({"hours":{"mon":{"open":"09:00","close":"18:00"},"tue":null,"wed":null,"thu":null,"fri":null,"sat":null,"sun":null}})"},
        // Lists keep their texts in order; maps keep their order; empty social links go.
        {R"({"featured":["a",3,"b"],"social":{"tiktok":"https://www.tiktok.com/@x","instagram":""}})",
         R"({"featured":["a","b"],"social":{"tiktok":"https://www.tiktok.com/@x"}})"},
        // A gradient wins over a colour when both read; colours are normalised.
        {R"({"profile_gradient":{"from":"#fff","to":"#000000"},"profile_color":"#abc"})",
         R"({"profile_gradient":{"from":"#FFFFFF","to":"#000000"}})"},
        {R"({"profile_gradient":{"from":"#fff","to":"negro"},"profile_color":"0e8f6b"})",
         R"({"profile_color":"#0E8F6B"})"},
    };
    for (const Case& c : cases) {
        const CatalogTheme theme = CatalogTheme::fromJson(parsed(c.stored));
        // Both sides go through dump(), so the spacing of the literals does not matter but the
        // order of the keys does.
        EXPECT_EQ(theme.toJson().dump(), parsed(c.written).dump()) << c.stored;
    }
}

TEST(CatalogTheme, ANewThemeWritesTheKnownKeysInTheirOrder) {
    // The fields are set in the reverse of the order they are written in, which shows that the
    // order of assignment has no effect. The end date has no announcement text beside it and so
    // leaves no key in the output.
    CatalogTheme theme;
    theme.fontScale = 1.25;
    theme.productsBg = ZoneBg::solid(QStringLiteral("#F0EFEB"));
    theme.showStock = false;
    theme.social = {{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/a")}};
    theme.waMessage = QStringLiteral("{pedido}");
    theme.categoryOrder = {QStringLiteral("Bebidas")};
    theme.productTags = {{QStringLiteral("p-1"), QStringLiteral("new")}};
    theme.featured = {QStringLiteral("p-1")};
    theme.announcementEndsOn = QStringLiteral("2026-12-31");
    theme.tagline = QStringLiteral("Hola");
    theme.logo = QStringLiteral("https://x/l.jpg");
    theme.palette = QStringLiteral("natural");
    EXPECT_EQ(theme.toJson().dump(),
              parsed(R"({"palette":"natural","logo_url":"https://x/l.jpg","tagline":"Hola","featured":["p-1"],
                "product_tags":{"p-1":"new"},"category_order":["Bebidas"],"wa_message":"{pedido}",
                "social":{"instagram":"https://instagram.com/a"},"show_stock":false,
                "products_color":"#F0EFEB","font_scale":1.25})")
                  .dump());
}

TEST(CatalogTheme, UnknownKeysAndTheReadOrderSurviveAWrite) {
    // The sample mixes unknown keys, one of them null, with known keys out of their usual order. A
    // null under an unknown key is kept, not taken for an absent one.
    const Json stored = parsed(R"({"zeta":{"a":[1,2]},"layout":"list","beta":true,"palette":"noche",
        "profile_color":"#FFF4E0","omega":null})");
    CatalogTheme theme = CatalogTheme::fromJson(stored);
    EXPECT_EQ(theme.toJson().dump(), stored.dump());
    // A change keeps the place; a zone that changes form takes the place of the form it had; a new key goes
    // after the rest.
    theme.layout = QStringLiteral("large");
    // profile_color goes and profile_gradient appears in its slot, between beta and omega.
    // Removing the palette just drops its key, and mode, which was not read, lands at the end.
    theme.profileBg = ZoneBg::gradient(QStringLiteral("#FFF4E0"), QStringLiteral("#F0EFEB"));
    theme.palette.reset();
    theme.mode = QStringLiteral("dark");
    EXPECT_EQ(theme.toJson().dump(), parsed(R"({"zeta":{"a":[1,2]},"layout":"large","beta":true,
                "profile_gradient":{"from":"#FFF4E0","to":"#F0EFEB"},"omega":null,"mode":"dark"})")
                                         .dump());
    // A copy has to carry the unknown keys and the read order along with the fields, or a save
    // made from a copy would lose them.
    EXPECT_EQ(theme.clone().toJson().dump(), theme.toJson().dump());
}

TEST(CatalogTheme, SameAsComparesTheWrittenText) {
    CatalogTheme a;
    CatalogTheme b;
    a.social = {{QStringLiteral("instagram"), QStringLiteral("https://instagram.com/x")},
                {QStringLiteral("tiktok"), QStringLiteral("https://www.tiktok.com/@x")}};
    // The same two links swapped. Entries are an ordered list, so this writes a different text.
    b.social = {a.social[1], a.social[0]};
    EXPECT_FALSE(a.sameAs(b)) << "the order of the links counts";
    b.social = a.social;
    a.tagline = QStringLiteral(" Hola ");
    b.tagline = QStringLiteral("Hola");
    EXPECT_TRUE(a.sameAs(b));
    // The copy holds the tagline as it would be written, without the spaces typed around it.
    EXPECT_EQ(a.clone().tagline, "Hola");
}

TEST(ZoneBg, TheInkReadsBetterOnTheWorstColour) {
    struct Case {
        ZoneBg zone;
        QColor ink;
    };
    // The ink is chosen by its contrast on the colour where it reads worst. On the white to black
    // gradient, white ink has a contrast of 1:1 at the white end, the lowest there is, so the dark
    // ink cannot do worse. #0A6CFF is a close call: by the WCAG formula white gets about 4.56:1
    // and pure black about 4.60:1, so white wins only because the dark ink is lighter than black.
    const Case cases[] = {
        {ZoneBg::solid(QStringLiteral("#FFFFFF")), catalog_colors::kDarkInk},
        {ZoneBg::solid(QStringLiteral("#000000")), catalog_colors::kWhite},
        {ZoneBg::solid(QStringLiteral("#0A6CFF")), catalog_colors::kWhite},
        {ZoneBg::gradient(QStringLiteral("#FFFFFF"), QStringLiteral("#000000")), catalog_colors::kDarkInk},
        // A colour that does not read counts as white.
        {ZoneBg::solid(QStringLiteral("negro")), catalog_colors::kDarkInk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.zone.ink(), c.ink) << c.zone.colors().first().name().toStdString();
}

TEST(ThemeBundle, PresetsStayWithoutAListAndGoWithAnEmptyOne) {
    // Presets from an earlier answer are handed in so that an answer without a presets key can
    // keep them. An empty list is a statement of its own and clears them.
    const QList<CatalogPreset> earlier{
        CatalogPreset::fromJson(parsed(R"({"id":"clasico","name":"Clásico"})"))};
    EXPECT_EQ(ThemeBundle::fromJson(parsed(R"({"theme":{}})"), earlier).presets, earlier);
    EXPECT_TRUE(ThemeBundle::fromJson(parsed(R"({"theme":{},"presets":[]})"), earlier).presets.isEmpty());
    // Three entries give two presets: the number 7 is no object and is skipped. A bad colour
    // inside an object costs just that colour, which falls back to its default.
    const ThemeBundle bundle = ThemeBundle::fromJson(parsed(R"({"presets":[{"id":"a","accent":"#12345"},7,
        {"id":"b","accent":"#0e8f6b","light":{"bg":"#FAFAFA","muted":"gris"},"dark":"no"}]})"));
    ASSERT_EQ(bundle.presets.size(), 2);
    EXPECT_EQ(bundle.presets[0].accent, catalog_colors::kDefaultAccent) << "five digits do not read";
    EXPECT_EQ(bundle.presets[1].accent, QColor(0x0E, 0x8F, 0x6B));
    EXPECT_EQ(bundle.presets[1].light.bg, QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(bundle.presets[1].light.muted, catalog_colors::kGrey);
    EXPECT_EQ(bundle.presets[1].dark, PresetColors{});
    // Spells out the defaults used when the value is not an object: white, white, black and grey.
    EXPECT_EQ(PresetColors::fromJson(Json(3)), (PresetColors{catalog_colors::kWhite, catalog_colors::kWhite,
                                                             catalog_colors::kBlack, catalog_colors::kGrey}));
}

TEST(ResolvedAccent, NeedsAnAccentThatReads) {
    // Both inks are valid here, but without a readable accent the whole result is empty.
    EXPECT_FALSE(ResolvedAccent::fromJson(
        parsed(R"({"accent":"azul","accent_ink_light":"#000000","accent_ink_dark":"#FFFFFF"})")));
    // accent_ink_dark is left out, and accent_adjusted is the string "true" instead of the
    // boolean, to show that neither makes the accent unusable.
    const std::optional<ResolvedAccent> resolved = ResolvedAccent::fromJson(
        parsed(R"({"accent":"#FFD60A","accent_ink_light":"#7A6600","accent_adjusted":"true"})"));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->inkLight, QColor(0x7A, 0x66, 0x00));
    EXPECT_EQ(resolved->inkDark, QColor(0xFF, 0xD6, 0x0A)) << "an ink that is missing is the accent";
    EXPECT_FALSE(resolved->adjusted) << "only JSON true counts";
}

} // namespace
} // namespace verallo
