/*
 * Checks how a barcode lookup's answer becomes data for the product form. BarcodeHit::fromRpc
 * reads the JSON and drops what it cannot use, parseQuantityText turns a package text into an
 * amount and a unit, and fillFor combines both with what the form already holds to propose values.
 * The functions are called directly on values, with no server or widgets, and mostly through
 * tables of cases whose label is added to the failure message.
 */
#include "features/products/data/barcode_hit.h"
#include "features/products/data/unit_catalogue.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

// Builds a complete valid answer, then lets `extra` add or replace keys, so that each case states
// only its difference. For example, answer({{"found", 1}}) still has the name "Tomate", and only
// the type of "found" can cause the refusal.
Json answer(Json extra = Json::object()) {
    Json json{{"found", true},
              {"name", "Tomate"},
              {"brand", "Acme"},
              {"quantity_text", "400 g"},
              {"source", "open_food_facts"}};
    for (const auto& [key, value] : extra.items())
        json[key] = value;
    return json;
}

TEST(BarcodeHit, OnlyAFoundAnswerWithANameIsAHit) {
    struct Case {
        const char* name;
        Json answer;
        bool hit;
    };
    // "found" has to be the boolean true, so the text "true" and the number 1 are refused, and so
    // is a valid answer wrapped in an array.
    const Case cases[] = {
        {"found with a name", answer(), true},
        {"not an object", Json::array({answer()}), false},
        {"found false", answer({{"found", false}}), false},
        {"found as the text true", answer({{"found", "true"}}), false},
        {"found as 1", answer({{"found", 1}}), false},
        {"empty name", answer({{"name", ""}}), false},
        {"name not a text", answer({{"name", 12}}), false},
        {"no name", Json{{"found", true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BarcodeHit::fromRpc(c.answer).has_value(), c.hit);
    }
}

TEST(BarcodeHit, MissingTextsReadAsEmptyAndOnlyACleanJpegGivesAPhoto) {
    // A null brand, a numeric source and an absent quantity are three ways of having no text. Each
    // reads as empty without costing the hit, since only "found" and the name are required.
    const std::optional<BarcodeHit> bare =
        BarcodeHit::fromRpc(Json{{"found", true}, {"name", "Tomate"}, {"brand", nullptr}, {"source", 7}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->brand, QString());
    EXPECT_EQ(bare->quantityText, QString());
    EXPECT_EQ(bare->source, QString());
    EXPECT_FALSE(bare->photo);

    // The 26 bytes are 4 escaped ones, 21 of text and the literal's closing zero. They are no
    // decodable picture and still come back unchanged: the declared type, the encoding and the
    // size decide, not the image itself.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 not really a picture", 26);
    const std::string encoded = jpeg.toBase64().toStdString();
    EXPECT_EQ(BarcodeHit::fromRpc(answer({{"image_mime", "image/jpeg"}, {"image_base64", encoded}}))->photo,
              jpeg);

    const std::optional<BarcodeHit> png =
        BarcodeHit::fromRpc(answer({{"image_mime", "image/png"}, {"image_base64", encoded}}));
    ASSERT_TRUE(png) << "the other fields stay";
    EXPECT_FALSE(png->photo);
    EXPECT_EQ(png->name, "Tomate");
    EXPECT_FALSE(
        BarcodeHit::fromRpc(answer({{"image_mime", "image/jpeg"}, {"image_base64", "%%%not base64"}}))
            ->photo);
    EXPECT_FALSE(BarcodeHit::fromRpc(answer({{"image_mime", "image/jpeg"}, {"image_base64", 42}}))->photo);

    // An outside answer cannot make the application hold an arbitrarily large picture.
    const std::string huge = QByteArray(kMaxHitPhotoBytes + 1, 'x').toBase64().toStdString();
    // The limit is inclusive: kMaxHitPhotoBytes + 1 bytes lose the photo, exactly
    // kMaxHitPhotoBytes keep it. It applies to the decoded bytes, as the base64 text of the
    // accepted picture is already longer than that.
    EXPECT_FALSE(BarcodeHit::fromRpc(answer({{"image_mime", "image/jpeg"}, {"image_base64", huge}}))->photo);
    const std::string largest = QByteArray(kMaxHitPhotoBytes, 'x').toBase64().toStdString();
    EXPECT_TRUE(
        BarcodeHit::fromRpc(answer({{"image_mime", "image/jpeg"}, {"image_base64", largest}}))->photo);
}

TEST(BarcodeHit, FullNamePutsTheBrandFirstUnlessTheNameHoldsIt) {
    // "Acme" is found in "ACME Tomate" whatever the letter case, so the brand is not repeated.
    BarcodeHit hit{QStringLiteral("ACME Tomate"), QStringLiteral("Acme"), {}, {}, {}};
    EXPECT_EQ(hit.fullName(), "ACME Tomate");
    hit.name = QStringLiteral("Tomate");
    EXPECT_EQ(hit.fullName(), "Acme Tomate");
    hit.brand.clear();
    EXPECT_EQ(hit.fullName(), "Tomate");
}

TEST(BarcodeHit, KnownSourcesHaveALabel) {
    BarcodeHit hit{QStringLiteral("Tomate"), {}, {}, QStringLiteral("verallo"), {}};
    EXPECT_EQ(hit.sourceLabel(), "De la base de Verallo");
    hit.source = QStringLiteral("open_food_facts");
    EXPECT_EQ(hit.sourceLabel(), "De Open Food Facts");
    hit.source = QStringLiteral("otro");
    // An unknown source gives no label at all, so its raw code is not shown as if it were one.
    EXPECT_EQ(hit.sourceLabel(), std::nullopt);
}

TEST(QuantityText, ReadsANumberAndAKnownUnit) {
    struct Case {
        const char* text;
        std::optional<QuantityText> expected;
    };
    const auto q = [](const char* amount, const char* unit) {
        return std::optional<QuantityText>(QuantityText{Decimal::parse(amount), QString::fromUtf8(unit)});
    };
    // A comma or a point marks the decimals, the space before the unit is optional, and synonyms
    // and letter case come down to one unit value: "1,5 L" gives 1.5 and "l". An unknown unit, a
    // zero, a missing half, a second comma or a multipack such as "2 x 330 ml" gives nothing
    // instead of a partial reading.
    const Case cases[] = {
        {"500 gr", q("500", "g")},    {"1,5 L", q("1.5", "l")},     {" 2 litros ", q("2", "l")},
        {"1.5kg", q("1.5", "kg")},    {"2 kilos", q("2", "kg")},    {"3 libras", q("3", "lb")},
        {"330 ML", q("330", "ml")},   {"2 unidades", std::nullopt}, {"0 g", std::nullopt},
        {"g", std::nullopt},          {"500", std::nullopt},        {"1,5,0 l", std::nullopt},
        {"2 x 330 ml", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseQuantityText(QString::fromUtf8(c.text), unitValues()), c.expected);
    }
}

TEST(BarcodeFill, FillsOnlyWhatTheFormLeavesEmpty) {
    const BarcodeHit hit{QStringLiteral("Tomate"), QStringLiteral("Acme"), QStringLiteral("1.5 kg"),
                         QStringLiteral("verallo"), QByteArray("jpeg")};
    const QSet<QString>& units = unitValues();

    // A name of blanks counts as empty. The first flag tells whether the unit takes fractions, the
    // second whether the form already has a photo.
    const BarcodeFill empty =
        fillFor(hit, QStringLiteral("  "), QString(), true, false, units, QStringLiteral("kg "));
    EXPECT_EQ(empty.name, "Acme Tomate");
    EXPECT_EQ(empty.photo, QByteArray("jpeg"));
    EXPECT_EQ(empty.packSize, "1.5") << "the unit text is compared trimmed";

    // Name, pack size and photo are all taken already, so the result equals an empty fill and
    // nothing the user entered is replaced.
    const BarcodeFill typed = fillFor(hit, QStringLiteral("Mi tomate"), QStringLiteral("2"), true, true,
                                      units, QStringLiteral("kg"));
    EXPECT_EQ(typed, BarcodeFill{});

    struct Case {
        const char* name;
        const char* quantity;
        bool fraction;
        const char* unit;
        std::optional<QString> pack;
    };
    // The quantity is used only when its unit is the product's own: "500 g" is not converted to
    // 0.5 for a product in kg, and "KG" does not match "kg". Decimals are counted without trailing
    // zeros, so 1.2000 passes as 1.2 while 1.2345 has one too many.
    const Case cases[] = {
        {"a fraction without fractions", "1.5 kg", false, "kg", std::nullopt},
        {"a fraction with them", "1.5 kg", true, "kg", QStringLiteral("1.5")},
        {"whole", "2 kg", false, "kg", QStringLiteral("2")},
        {"another unit", "500 g", true, "kg", std::nullopt},
        {"units compared exactly", "2 kg", false, "KG", std::nullopt},
        {"four decimals", "1.2345 kg", true, "kg", std::nullopt},
        {"trailing zeros do not count", "1.2000 kg", true, "kg", QStringLiteral("1.2")},
        {"zero", "0 g", true, "g", std::nullopt},
        {"no number", "mucho", true, "g", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarcodeHit quantity = hit;
        quantity.quantityText = QString::fromUtf8(c.quantity);
        // With a name typed and a photo present, the pack size is the only value left to fill.
        EXPECT_EQ(fillFor(quantity, QStringLiteral("x"), QString(), c.fraction, true, units,
                          QString::fromUtf8(c.unit))
                      .packSize,
                  c.pack);
    }
}

} // namespace
