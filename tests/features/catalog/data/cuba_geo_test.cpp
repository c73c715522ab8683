/*
 * Checks how Cuba's provinces and municipalities get from JSON into a GeoMap, which keeps them in
 * the order they were written. The parser takes text from memory and reports bad input as
 * FormatException, the loader reads a Qt resource and reports a missing one as StateError, and the
 * provider caches the loaded map in its container. Expected counts and names are written out here,
 * so a change to the asset has to be matched in this code.
 */
#include "core/errors.h"
#include "features/catalog/data/cuba_geo.h"
#include "support/event_loop.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace verallo;

namespace {

struct ParseRow {
    const char* name;
    const char* text;
    std::optional<GeoMap> expected; // none: the parse fails
};

// Decodes as UTF-8 because the names carry accents: read as Latin-1, the two bytes of "ü" would
// become two characters and "Camagüey" would match nothing.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(ParseGeo, Table) {
    const std::vector<ParseRow> rows = {
        {"empty object", "{}", GeoMap{}},
        {"names as written, order of the file",
         R"({"Zeta": ["b", "a"], "Camagüey": ["Guáimaro", "Sibanicú"], "Alfa": ["c"]})",
         GeoMap{{u("Zeta"), {u("b"), u("a")}},
                {u("Camagüey"), {u("Guáimaro"), u("Sibanicú")}},
                {u("Alfa"), {u("c")}}}},
        {"empty province kept", R"({"A": [], "B": ["x"]})", GeoMap{{u("A"), {}}, {u("B"), {u("x")}}}},
        {"non-strings in their text form", R"({"A": ["x", 25, true, false, null, 2.5, -3]})",
         GeoMap{{u("A"), {u("x"), u("25"), u("true"), u("false"), u("null"), u("2.5"), u("-3")}}}},
        {"a string that reads like a number stays as written", R"({"A": ["007"]})",
         GeoMap{{u("A"), {u("007")}}}},
        {"root is an array", R"([["A"]])", std::nullopt},
        {"root is a string", R"("A")", std::nullopt},
        {"root is null", "null", std::nullopt},
        {"value is a string", R"({"A": ["x"], "B": "y"})", std::nullopt},
        {"value is an object", R"({"A": {"x": 1}})", std::nullopt},
        {"value is null", R"({"A": null})", std::nullopt},
        {"empty text", "", std::nullopt},
        {"unterminated", R"({"A": ["x")", std::nullopt},
        {"trailing comma", R"({"A": ["x",]})", std::nullopt},
        {"trailing garbage", R"({"A": []} x)", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.expected) {
            const GeoMap parsed = parseGeo(u(row.text));
            // Entries are compared as a sequence, so order counts: "Zeta" must stay ahead of
            // "Alfa", and a parser that sorted its keys would fail that row.
            EXPECT_EQ(parsed.entries(), row.expected->entries());
        } else {
            EXPECT_THROW(parseGeo(u(row.text)), FormatException);
        }
    }
}

TEST(ParseGeo, ARepeatedProvinceKeepsItsFirstPlaceAndLastList) {
    // The second "A" replaces ["1"] with ["3"] but does not move behind "B".
    const GeoMap parsed = parseGeo(u(R"({"A": ["1"], "B": ["2"], "A": ["3"]})"));
    EXPECT_EQ(parsed.provinces(), (QStringList{u("A"), u("B")}));
    EXPECT_EQ(parsed.municipalities(u("A")), QStringList{u("3")});
}

TEST(CubaGeo, TheAssetHoldsEveryProvinceWestToEast) {
    const GeoMap geo = loadGeoAsset(QString::fromLatin1(kCubaGeoAsset));
    const std::vector<std::pair<const char*, int>> expected = {
        {"Pinar del Río", 11},  {"Artemisa", 11},        {"La Habana", 15},  {"Mayabeque", 11},
        {"Matanzas", 13},       {"Villa Clara", 13},     {"Cienfuegos", 8},  {"Sancti Spíritus", 8},
        {"Ciego de Ávila", 10}, {"Camagüey", 13},        {"Las Tunas", 8},   {"Holguín", 14},
        {"Granma", 13},         {"Santiago de Cuba", 9}, {"Guantánamo", 10}, {"Isla de la Juventud", 1},
    };
    // An assertion, not an expectation, because the loop below indexes the expected table by the
    // map's size and a longer map would read past its end.
    ASSERT_EQ(geo.size(), qsizetype(expected.size()));
    qsizetype municipalities = 0;
    for (qsizetype i = 0; i < geo.size(); ++i) {
        const auto& [province, names] = geo.entries()[i];
        SCOPED_TRACE(province.toStdString());
        EXPECT_EQ(province, u(expected[i].first));
        EXPECT_EQ(names.size(), expected[i].second);
        // A set drops duplicates, so its size falls below the list's as soon as one name occurs
        // twice.
        EXPECT_EQ(names.count(), QSet<QString>(names.begin(), names.end()).size()) << "a name repeats";
        for (const QString& name : names)
            EXPECT_EQ(name, name.trimmed()) << name.toStdString();
        municipalities += names.size();
    }
    // The sum of the sixteen counts above.
    EXPECT_EQ(municipalities, 168);
    EXPECT_EQ(geo.municipalities(u("La Habana")).first(), u("Playa"));
}

TEST(CubaGeo, AMissingAssetFailsToLoad) {
    EXPECT_THROW(loadGeoAsset(QStringLiteral(":/assets/data/no_such_file.json")), StateError);
}

TEST(CubaGeo, TheProviderReadsTheAssetOnceAndKeepsIt) {
    ProviderContainer container;
    const auto first = container.readFuture(cubaGeoProvider);
    // Waiting here finishes the load before a listener comes and goes, so the checks below concern
    // a value that is already there.
    EXPECT_EQ(test::await(first.task()).size(), 16);

    {
        // A screen that watched it and left.
        auto heard = container.listen(cubaGeoProvider, [](const AsyncValue<GeoMap>&) {});
    }
    // Gives the container a chance to carry out any disposal the departed listener left pending;
    // without it the next check could pass too early.
    container.flush();
    ASSERT_TRUE(container.contains(cubaGeoProvider));
    // Compares the identity of the future, not its value: a second load would give an equal map
    // but a different future.
    EXPECT_TRUE(container.readFuture(cubaGeoProvider).sameAs(first));
    EXPECT_EQ(container.read(cubaGeoProvider).value().size(), 16);
}
