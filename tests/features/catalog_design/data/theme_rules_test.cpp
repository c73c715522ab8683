#include "features/catalog_design/data/theme_rules.h"

#include "core/backend/backend_errors.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace verallo {
namespace {

ThemeErrors errorsOf(const std::function<void(CatalogTheme&)>& change) {
    CatalogTheme theme;
    change(theme);
    return validateTheme(theme);
}

TEST(ValidateTheme, EachRuleWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(CatalogTheme&)> change;
        const char* key;
        const char* message;
    };
    const QString tooLong81 = QString(81, QLatin1Char('a'));
    const Case cases[] = {
        {"lower-case digits", [](CatalogTheme& t) { t.accent = QStringLiteral("#0e8f6b"); }, "accent",
         "Ese color no sirve. Usa el formato #0E8F6B."},
        {"three digits", [](CatalogTheme& t) { t.accent = QStringLiteral("#ABC"); }, "accent",
         "Ese color no sirve. Usa el formato #0E8F6B."},
        {"a long slogan with a sign says the sign",
         [&](CatalogTheme& t) { t.tagline = tooLong81.left(80) + QLatin1Char('>'); }, "tagline",
         "El eslogan no puede llevar los signos < o >."},
        {"a long slogan", [&](CatalogTheme& t) { t.tagline = tooLong81; }, "tagline",
         "El eslogan es muy largo (máximo 80 letras)."},
        {"DEL in the slogan", [](CatalogTheme& t) { t.tagline = QStringLiteral("Hola") + QChar(0x7F); },
         "tagline", "El eslogan no puede llevar los signos < o >."},
        {"a line separator in the announcement",
         [](CatalogTheme& t) {
             t.announcement = QStringLiteral("Hoy") + QChar(0x2028) + QStringLiteral("gratis");
         },
         "announcement", "El anuncio no puede llevar los signos < o >."},
        {"a bad end date after a long announcement",
         [](CatalogTheme& t) {
             t.announcement = QString(121, QLatin1Char('a'));
             t.announcementEndsOn = QStringLiteral("31/12/2026");
         },
         "announcement", "La fecha del anuncio no sirve."},
        {"the first day that closes too early",
         [](CatalogTheme& t) {
             WeekHours week;
             week[1] = DayHours{QStringLiteral("09:00"), QStringLiteral("09:00")};
             week[4] = DayHours{QStringLiteral("18:00"), QStringLiteral("08:00")};
             t.hours = week;
         },
         "hours", "Martes: la hora de cerrar debe ser después de la de abrir."},
        {"a time not written as HH:MM",
         [](CatalogTheme& t) {
             WeekHours week;
             week[0] = DayHours{QStringLiteral("9:00"), QStringLiteral("18:00")};
             t.hours = week;
         },
         "hours", "Lunes: escribe las horas como 09:00."},
        {"an hour past the day",
         [](CatalogTheme& t) {
             WeekHours week;
             week[6] = DayHours{QStringLiteral("09:00"), QStringLiteral("25:00")};
             t.hours = week;
         },
         "hours", "Domingo: escribe las horas como 09:00."},
        {"seven featured", [](CatalogTheme& t) { t.featured = QStringList(7, QStringLiteral("p")); },
         "featured", "Puedes destacar hasta 6 productos."},
        {"61 labels",
         [](CatalogTheme& t) {
             for (int i = 0; i < 61; ++i)
                 t.productTags.append({QString::number(i), QStringLiteral("new")});
         },
         "tags", "Son demasiadas etiquetas (máximo 60)."},
        {"no {pedido}", [](CatalogTheme& t) { t.waMessage = QStringLiteral("Hola {negocio}"); }, "wa_message",
         "Falta {pedido}: ahí va la lista de productos y el total."},
        {"a name of its own", [](CatalogTheme& t) { t.waMessage = QStringLiteral("{pedido} {cliente}"); },
         "wa_message", "Solo puedes usar {negocio}, {pedido} y {total}."},
        {"empty braces", [](CatalogTheme& t) { t.waMessage = QStringLiteral("{pedido} {}"); }, "wa_message",
         "Solo puedes usar {negocio}, {pedido} y {total}."},
        {"301 characters without {pedido} says only the length",
         [](CatalogTheme& t) { t.waMessage = QString(301, QLatin1Char('a')); }, "wa_message",
         "El mensaje es muy largo (máximo 300 letras)."},
        {"markup in the message", [](CatalogTheme& t) { t.waMessage = QStringLiteral("<b>{pedido}</b>"); },
         "wa_message", "El mensaje no puede llevar los signos < o >."},
        {"the last bad link wins",
         [](CatalogTheme& t) {
             t.social = {{QStringLiteral("instagram"), QStringLiteral("http://instagram.com/x")},
                         {QStringLiteral("tiktok"), QStringLiteral("https://www.tiktok.com/x")}};
         },
         "social",
         "El enlace de TikTok no sirve. Pega el enlace de tu perfil, por ejemplo "
         "https://tiktok.com/@mitienda."},
    };
    for (const Case& c : cases) {
        const ThemeErrors errors = errorsOf(c.change);
        ASSERT_EQ(errors.size(), 1) << c.what;
        EXPECT_EQ(errors[0].first, QLatin1String(c.key)) << c.what;
        EXPECT_EQ(errors[0].second, QString::fromUtf8(c.message)) << c.what;
    }
}

TEST(ValidateTheme, WhatPasses) {
    const std::function<void(CatalogTheme&)> passing[] = {
        [](CatalogTheme&) {},
        [](CatalogTheme& t) { t.accent = QStringLiteral("#0E8F6B"); },
        [](CatalogTheme& t) { t.tagline = QString(80, QLatin1Char('a')); },
        [](CatalogTheme& t) { t.waMessage = QStringLiteral("Hola {negocio}\n{pedido}\nTotal: {total}"); },
        [](CatalogTheme& t) {
            for (int i = 0; i < 60; ++i)
                t.productTags.append({QString::number(i), QStringLiteral("new")});
        },
        [](CatalogTheme& t) {
            WeekHours week;
            week[0] = DayHours{QStringLiteral("09:00"), QStringLiteral("24:00")};
            t.hours = week;
        },
        [](CatalogTheme& t) {
            t.social = {{QStringLiteral("facebook"),
                         QStringLiteral("https://www.facebook.com/profile.php?id=12345")}};
        },
    };
    for (const auto& change : passing)
        EXPECT_TRUE(errorsOf(change).isEmpty());
}

TEST(SocialHandle, ProfileLinksOfEachNetwork) {
    struct Case {
        const char* network;
        const char* link;
        const char* handle;
    };
    const Case cases[] = {
        {"instagram", " https://www.instagram.com/la_bodega.23/ ", "la_bodega.23"},
        {"instagram", "http://instagram.com/bodega", nullptr},
        {"instagram", "https://instagram.com:443/bodega", nullptr},
        {"instagram", "https://ana@instagram.com/bodega", nullptr},
        {"instagram", "https://instagram.example.com/bodega", nullptr},
        {"instagram", "https://instagram.com/reel", nullptr},
        {"instagram", "https://instagram.com/P", nullptr},
        {"instagram", "https://instagram.com/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {"instagram", "https://instagram.com/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", nullptr},
        {"tiktok", "https://www.tiktok.com/elsol", nullptr},
        {"tiktok", "https://www.tiktok.com/@El.Sol", "El.Sol"},
        {"facebook", "https://m.facebook.com/Bodega-El-Sol", "Bodega-El-Sol"},
        {"facebook", "https://facebook.com/bodega_sol", nullptr},
        {"facebook", "https://fb.me/bodega", "bodega"},
        {"youtube", "https://youtube.com/bodega", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> handle = socialHandle(QLatin1String(c.network), QLatin1String(c.link));
        if (c.handle)
            EXPECT_EQ(handle, QLatin1String(c.handle)) << c.link;
        else
            EXPECT_EQ(handle, std::nullopt) << c.link;
    }
}

TEST(FbPageLink, PagesGroupsAndNumericProfiles) {
    struct Case {
        const char* link;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.facebook.com/profile.php?id=1234", false},
        {"https://www.facebook.com/profile.php?id=12345", true},
        {"https://www.facebook.com/profile.php", false},
        {"https://www.facebook.com/pages/Bodega-El-Sol/123", true},
        {"https://www.facebook.com/groups", false},
        {"https://www.facebook.com/groups/vecinos", true},
        {"https://web.facebook.com/share/abc", true},
        {"http://www.facebook.com/groups/vecinos", false},
        {"https://www.instagram.com/groups/vecinos", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fbPageLink(QLatin1String(c.link)), c.accepted) << c.link;
}

TEST(Hex, NormaliseReadAndWrite) {
    EXPECT_EQ(normalizeHex(QStringLiteral("  #abc ")), "#AABBCC");
    EXPECT_EQ(normalizeHex(QStringLiteral("12#3456")), "#123456");
    EXPECT_EQ(normalizeHex(QStringLiteral("0e8f6b")), "#0E8F6B");
    EXPECT_EQ(normalizeHex(QStringLiteral("#12345")), std::nullopt);
    EXPECT_EQ(normalizeHex(QStringLiteral("##123456")), std::nullopt);
    EXPECT_EQ(parseHex(QStringLiteral("#abc")), std::nullopt);
    EXPECT_EQ(parseHex(QStringLiteral(" #0a6cff")), std::nullopt);
    ASSERT_TRUE(parseHex(QStringLiteral("#0a6cff")));
    EXPECT_EQ(hexOf(*parseHex(QStringLiteral("#0a6cff"))), "#0A6CFF");
}

TEST(Contrast, RatiosAndReadableInks) {
    const QColor white(Qt::white), black(Qt::black);
    EXPECT_NEAR(contrast(white, black), 21, 1e-9);
    EXPECT_NEAR(contrast(white, white), 1, 1e-9);
    EXPECT_EQ(hexOf(inkOn(white, white)), "#6E6E6E");
    EXPECT_GE(contrast(inkOn(white, white), white), 4.5);
    EXPECT_EQ(hexOf(inkOn(black, white)), "#000000");
    const QColor grey = *parseHex(QStringLiteral("#808080"));
    const QColor light = *parseHex(QStringLiteral("#BBBBBB"));
    EXPECT_LT(luminance(light), 0.5) << "the target is white";
    EXPECT_EQ(hexOf(inkOn(grey, light)), "#F0F0F0");
    EXPECT_LT(contrast(inkOn(grey, light), light), 4.5) << "twenty steps and no further test";
    EXPECT_EQ(hexOf(inkOn(catalog_colors::kDefaultAccent, white)), "#0A6CFF") << "already readable";
}

TEST(OpenNow, ByTheDaysHours) {
    WeekHours week;
    week[0] = DayHours{QStringLiteral("09:00"), QStringLiteral("18:00")};
    week[5] = DayHours{QStringLiteral("20:00"), QStringLiteral("24:00")};
    const auto at = [](int day, int hour, int minute) {
        // 14 December 2026 is a Monday.
        return QDateTime(QDate(2026, 12, 14).addDays(day), QTime(hour, minute));
    };
    EXPECT_EQ(openNow(std::nullopt, at(0, 10, 0)), std::nullopt);
    EXPECT_EQ(openNow(week, at(0, 9, 0)), true);
    EXPECT_EQ(openNow(week, at(0, 18, 0)), false);
    EXPECT_EQ(openNow(week, at(6, 12, 0)), false) << "Sunday is closed";
    EXPECT_EQ(openNow(week, at(5, 23, 59)), true) << "open to the end of the day";
    EXPECT_EQ(hhmm(QTime(7, 5)), "07:05");
}

TEST(PickedTimes, StartAndStore) {
    struct Start {
        const char* stored;
        bool open;
        QTime start;
    };
    const Start starts[] = {
        {"10:30", true, QTime(10, 30)},  {"24:00", false, QTime(23, 0)}, {"9:00", true, QTime(9, 0)},
        {"", false, QTime(18, 0)},       {"ab:cd", true, QTime(9, 0)},   {"12:75", false, QTime(18, 0)},
        {"99:10", false, QTime(23, 10)},
    };
    for (const Start& s : starts)
        EXPECT_EQ(pickerStart(QLatin1String(s.stored), s.open), s.start) << s.stored;
    EXPECT_EQ(pickedTimeText(QTime(0, 0), false), "24:00");
    EXPECT_EQ(pickedTimeText(QTime(0, 0), true), "00:00");
    EXPECT_EQ(pickedTimeText(QTime(7, 5), false), "07:05");
}

TEST(WaExample, PlaceholdersFilled) {
    EXPECT_EQ(waExample(QStringLiteral("Hola {negocio}: {pedido}. Total {total}"), QStringLiteral("El Sol")),
              "Hola El Sol: 2 x Producto de ejemplo. Total 1 500 CUP");
    EXPECT_EQ(waExample(QStringLiteral("Sin llaves"), QStringLiteral("El Sol")), "Sin llaves");
}

TEST(ThemeError, TheServersCodesInWords) {
    const auto refusal = [](const char* code, std::optional<Json> details) {
        return std::make_exception_ptr(
            PostgrestException(QLatin1String(code), QStringLiteral("P0001"), details));
    };
    EXPECT_EQ(
        themeError(refusal("LOW_CONTRAST", Json(R"({"field":"profile_color"})"))),
        "Con esos colores no se lee bien el texto sobre el fondo del perfil. Prueba colores más claros o más "
        "oscuros, o dos colores más parecidos.");
    EXPECT_EQ(themeError(refusal("LOW_CONTRAST", Json("no es json"))),
              "Con esos colores no se lee bien el texto. Prueba colores más claros o más oscuros, o dos "
              "colores más "
              "parecidos.");
    EXPECT_EQ(themeError(refusal("INVALID_THEME", Json{{"field", "palette"}})),
              "Hay algo en el diseño que el catálogo no acepta. Revisa lo último que cambiaste o restablece "
              "el diseño.");
    EXPECT_EQ(themeError(refusal("TEXT_TOO_LONG", Json{{"field", "announcement"}})),
              "Hay un texto demasiado largo en el anuncio. Acórtalo un poco.");
    EXPECT_EQ(themeError(refusal("INVALID_IMAGE_URL", Json{{"field", 3}})),
              "Esa imagen no sirve. Sube otra foto desde aquí mismo.");
    EXPECT_EQ(themeError(refusal("PRODUCT_NOT_FOUND", std::nullopt)),
              "Un producto elegido ya no existe. Quítalo de destacados o etiquetas y guarda otra vez.");
    // A message that is more than the bare code, or another failure: the friendly text.
    const std::exception_ptr other = refusal("INVALID_HOURS: x", std::nullopt);
    EXPECT_NE(themeError(other), "El horario no sirve: la hora de cerrar debe ser después de la de abrir.");
    EXPECT_FALSE(themeError(std::make_exception_ptr(StateError(QStringLiteral("NOT_A_MEMBER")))).isEmpty());
}

} // namespace
} // namespace verallo
