/*
 * Checks the catalog's value types and text rules in memory, with no backend involved. Two kinds
 * of input are treated differently: JSON that is partly broken falls back to defaults or loses
 * just the broken entry, while text typed into a form is refused, with a message where the rule
 * has one. Results are mostly compared as whole values, so a field that changes by accident also
 * fails a test. The small helpers at the top build the decimals, zones and server errors that the
 * cases compare, and the tests share no mutable state.
 */
#include "features/catalog/data/catalog_records.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

// Prices are parsed from text so that a value such as 0.07 is exact and never passes through a
// binary double.
Decimal d(const char* text) {
    return Decimal::parse(text);
}

DeliveryZone zone(const char* province, const char* municipality, const char* price) {
    return DeliveryZone{QString::fromUtf8(province), QString::fromUtf8(municipality), d(price)};
}

// deliveryError takes an exception_ptr, so the exception is wrapped without being thrown. P0001 is
// the code PostgreSQL gives to an error raised by a procedure itself.
std::exception_ptr refused(const QString& message) {
    return std::make_exception_ptr(PostgrestException(message, QStringLiteral("P0001")));
}

TEST(DeliveryConfig, AnythingButAnObjectIsTheEmptyConfiguration) {
    // Null, array, text and number are all tried, so the reader has to test for an object before
    // it looks up any key.
    for (const Json& value : {Json(), Json::array({1, 2}), Json("delivery"), Json(3)})
        EXPECT_EQ(DeliveryConfig::fromJson(value), DeliveryConfig{}) << value.dump();
}

TEST(DeliveryConfig, FlagsAreOnOnlyForTrueAndTheAddressOnlyForText) {
    // Values that merely look true, the text "true" and the number 1, leave a flag off. The
    // numeric address 12 becomes empty and not "12", unlike a zone's municipality, where 25 is
    // read as "25".
    for (const Json& flag : {Json("true"), Json(1), Json(nullptr)}) {
        const DeliveryConfig config = DeliveryConfig::fromJson(
            Json{{"delivery_enabled", flag}, {"pickup_enabled", flag}, {"pickup_address", 12}});
        EXPECT_FALSE(config.delivery) << flag.dump();
        EXPECT_FALSE(config.pickup) << flag.dump();
        EXPECT_EQ(config.pickupAddress, "");
    }
    const DeliveryConfig on = DeliveryConfig::fromJson(
        Json{{"delivery_enabled", true}, {"pickup_enabled", true}, {"pickup_address", "Calle 8 #12"}});
    EXPECT_TRUE(on.delivery);
    EXPECT_TRUE(on.pickup);
    EXPECT_EQ(on.pickupAddress, "Calle 8 #12");
}

TEST(DeliveryConfig, BrokenZonesAreSkippedAndTheRestKeptInOrder) {
    const DeliveryConfig config = DeliveryConfig::fromJson(Json{
        {"zones",
         Json::array({Json{{"province", "La Habana"}, {"municipality", "Playa"}, {"price_cup", 300}},
                      "not a zone", Json{{"municipality", "Cerro"}, {"price_cup", 200}},
                      Json{{"province", "La Habana"}, {"municipality", nullptr}, {"price_cup", 200}},
                      Json{{"province", "La Habana"}, {"municipality", "Cotorro"}, {"price_cup", "gratis"}},
                      Json{{"province", "Matanzas"}, {"municipality", 25}, {"price_cup", "150.50"}},
                      Json{{"province", "Artemisa"}, {"municipality", "Bauta"}}})}});
    // Three of the seven entries survive. A missing price counts as 0, as for Bauta, but a price
    // that is there and can't be read, "gratis", drops its zone. A missing province or a null
    // municipality drops it too.
    EXPECT_EQ(config.zones,
              (QList<DeliveryZone>{zone("La Habana", "Playa", "300"), zone("Matanzas", "25", "150.5"),
                                   zone("Artemisa", "Bauta", "0")}));
}

TEST(DeliveryConfig, CopyWithReplacesOnlyWhatIsGiven) {
    const DeliveryConfig config{true, true, QStringLiteral("Calle 8"), {zone("A", "B", "10")}};
    EXPECT_EQ(config.copyWith({.pickup = false}),
              (DeliveryConfig{true, false, QStringLiteral("Calle 8"), {zone("A", "B", "10")}}));
    // An empty string or an empty list counts as given and clears the field; only a field left out
    // of the braces keeps its old value.
    EXPECT_EQ(config.copyWith({.pickupAddress = QString(), .zones = QList<DeliveryZone>{}}),
              (DeliveryConfig{true, true, QString(), {}}));
}

TEST(DeliveryZone, AWholePriceIsWrittenAsAnIntegerAndCentsExactly) {
    // Comparing the dumped text also fixes the order of the keys and the way the number is
    // written, which a comparison of values would not show.
    EXPECT_EQ(zone("La Habana", "Playa", "1500").toJson().dump(),
              R"({"province":"La Habana","municipality":"Playa","price_cup":1500})");
    EXPECT_EQ(zone("La Habana", "Playa", "1500.50").toJson().dump(),
              R"({"province":"La Habana","municipality":"Playa","price_cup":1500.5})");
    EXPECT_EQ(zone("A", "B", "0.07").toJson()["price_cup"].dump(), "0.07");
    EXPECT_TRUE(zone("A", "B", "1500").toJson()["price_cup"].is_number_integer());
}

TEST(ZonePrice, WhatThePriceFieldAccepts) {
    struct Case {
        const char* typed;
        std::optional<const char*> price;
    };
    // A dot groups thousands and a comma starts the decimals, so "1.500,50" is 1500.50. The upper
    // limit of 10000000 is itself allowed, and one cent more is not. Decimals are judged by value
    // and not by length: "12,500" is 12.5 and passes, while "12,505" needs a third decimal and is
    // refused.
    const Case cases[] = {
        {"1.500,50", "1500.50"},
        {"10000000", "10000000"},
        {"10000000,01", std::nullopt},
        {"-5", std::nullopt},
        {"0", "0"},
        {"12,500", "12.5"},
        {"12,505", std::nullopt},
        {" 250 ", "250"},
        {"doce", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Decimal> price = parseZonePrice(QString::fromUtf8(c.typed));
        if (c.price)
            EXPECT_EQ(price, d(*c.price)) << c.typed;
        else
            EXPECT_EQ(price, std::nullopt) << c.typed;
    }
}

TEST(UpsertZones, RepricesInPlaceAppendsTheNewAndLeavesOtherProvinces) {
    const QList<DeliveryZone> zones{zone("La Habana", "Playa", "300"), zone("Matanzas", "Playa", "100"),
                                    zone("La Habana", "Cerro", "200")};
    // Cotorro is named twice but added once, at the end. Playa gets its new price at its old
    // position, Cerro keeps 200 because it is not named, and the Playa of Matanzas keeps 100
    // because a zone is matched by province and municipality together.
    const QList<DeliveryZone> result = upsertZones(
        zones, QStringLiteral("La Habana"),
        {QStringLiteral("Cotorro"), QStringLiteral("Playa"), QStringLiteral("Cotorro")}, d("250"));
    EXPECT_EQ(result,
              (QList<DeliveryZone>{zone("La Habana", "Playa", "250"), zone("Matanzas", "Playa", "100"),
                                   zone("La Habana", "Cerro", "200"), zone("La Habana", "Cotorro", "250")}));
    EXPECT_EQ(zones.first(), zone("La Habana", "Playa", "300")) << "the input list is left as it was";
}

TEST(ValidateDelivery, TheFirstRuleThatFailsSpeaks) {
    QList<DeliveryZone> many;
    // One zone over the limit of 300. They are all the same zone, yet the expected message is
    // about their number.
    for (int i = 0; i < 301; ++i)
        many << zone("La Habana", "Playa", "1");
    struct Case {
        DeliveryConfig config;
        std::optional<QString> message;
    };
    // An address of blanks counts as none when pickup is on. The length limit holds even with both
    // switches off, as the 201 letters show. A line break gets the same message as the markup
    // signs, and a zone with price 0 is valid.
    const Case cases[] = {
        {{true, false, {}, {}}, "Para entregar a domicilio añade al menos una zona con su precio."},
        {{true, true, {}, many}, "Son demasiadas zonas (máximo 300)."},
        {{false, true, QStringLiteral("   "), {}},
         "Escribe la dirección del local para que tus clientes sepan dónde recoger."},
        {{false, false, QString(201, QLatin1Char('a')), {}},
         "La dirección es muy larga (máximo 200 letras)."},
        {{false, true, QStringLiteral("Calle 8\nentre 3 y 5"), {}},
         "La dirección no puede llevar los signos < o >."},
        {{false, true, QStringLiteral("<b>Calle 8</b>"), {}},
         "La dirección no puede llevar los signos < o >."},
        {{true, true, QStringLiteral("Calle 8 #12, bajos"), {zone("La Habana", "Playa", "0")}}, std::nullopt},
        {{false, false, {}, {}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateDelivery(c.config), c.message)
            << c.message.value_or(QStringLiteral("valid")).toStdString();
}

TEST(DeliveryError, OnlyTheBareCodesHaveTheirOwnTexts) {
    EXPECT_EQ(deliveryError(refused(QStringLiteral("DUPLICATE_ZONE"))),
              "Hay una zona repetida. Quita la repetida y guarda otra vez.");
    EXPECT_EQ(deliveryError(refused(QStringLiteral("INVALID_ZONES"))),
              "Una zona no es válida. Quítala y vuelve a añadirla desde la lista.");
    EXPECT_EQ(deliveryError(refused(QStringLiteral("TEXT_TOO_LONG"))),
              "La dirección es muy larga. Acórtala un poco.");
    // More than the bare code, another error kind, or an unknown code: the friendly text.
    const std::exception_ptr decorated = refused(QStringLiteral("TOO_MANY_ZONES: zones"));
    EXPECT_EQ(deliveryError(decorated), friendlyError(decorated));
    const std::exception_ptr timeout = std::make_exception_ptr(TimeoutException());
    EXPECT_EQ(deliveryError(timeout), friendlyError(timeout));
    const std::exception_ptr other = refused(QStringLiteral("NOT_A_MEMBER"));
    EXPECT_EQ(deliveryError(other), "Tu cuenta no pertenece a este negocio.");
}

TEST(ReviewsPage, ReadsTheAnswerAndToleratesWhatDoesNotMatter) {
    // Fractions are cut and not rounded: count 12.9 gives 12 and rating 4.8 gives 4. Of the four
    // entries only the bare 7 is dropped, since it is not an object; the others stay, with
    // defaults for the fields that can't be read.
    const ReviewsPage page = ReviewsPage::fromJson(
        Json{{"average", 4.25},
             {"count", 12.9},
             {"reviews", Json::array({Json{{"rating", 4.8},
                                           {"text", "<img src=x> Muy bien"},
                                           {"name", "Ana"},
                                           {"created_at", "2026-11-20T15:30:00Z"},
                                           {"order_code", "P-0001"}},
                                      7, Json{{"rating", "cinco"}, {"text", 5}, {"name", nullptr}},
                                      Json{{"created_at", "ayer"}}})},
             {"next_before", Json::array({"2026-11-20", 17})}});
    EXPECT_EQ(page.average, 4.25);
    EXPECT_EQ(page.count, 12);
    ASSERT_EQ(page.reviews.size(), 3);
    EXPECT_EQ(page.reviews[0].rating, 4);
    EXPECT_EQ(page.reviews[0].text, "<img src=x> Muy bien");
    EXPECT_EQ(page.reviews[0].name, "Ana");
    // The expected time is converted to local time as well, so the check holds in whatever time
    // zone the test runs.
    EXPECT_EQ(page.reviews[0].created, QDateTime(QDate(2026, 11, 20), QTime(15, 30), Qt::UTC).toLocalTime());
    EXPECT_EQ(page.reviews[1], Review{}) << "an unreadable rating shows no stars and keeps the review";
    EXPECT_EQ(page.reviews[2].created, std::nullopt);
    // The cursor stays raw JSON with its mix of text and number, because it has to go back to the
    // server exactly as it came.
    EXPECT_EQ(page.nextBefore, Json::array({"2026-11-20", 17}));

    const ReviewsPage last =
        ReviewsPage::fromJson(Json{{"average", "4"}, {"count", nullptr}, {"reviews", 3}});
    EXPECT_EQ(last, ReviewsPage{});
    EXPECT_EQ(ReviewsPage::fromJson(Json::array()), ReviewsPage{});
}

TEST(Ymd, YearMonthAndDay) {
    // Month and day are padded to two digits, so the texts also sort by date.
    EXPECT_EQ(ymd(QDate(2026, 3, 5)), "2026-03-05");
    EXPECT_EQ(ymd(QDate(2027, 12, 31)), "2027-12-31");
}

TEST(PublicText, MarkupSignsAndControlCharactersAreRefused) {
    EXPECT_TRUE(isPublicText(QStringLiteral("Entregas en La Habana, ¡gratis!")));
    // U+2028 and U+2029 break lines but are separators in Unicode, not control characters, so a
    // test for the control category alone would let them through. 0x7f and U+0085 are control
    // characters above the usual range below 0x20.
    for (const char* text : {"a < b", "3 > 2", "tab\there", "línea\nnueva", "borrar\x7f", "c1\u0085",
                             "línea\u2028nueva", "párrafo\u2029nuevo"})
        EXPECT_FALSE(isPublicText(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(isPublicText(QStringLiteral("Ñandú · ¿Abierto? «Sí» — 100 %")));
}

} // namespace
} // namespace verallo
