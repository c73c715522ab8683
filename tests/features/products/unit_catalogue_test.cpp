/*
 * Checks the list of units a product can be measured in and the search over it. The first case
 * walks the whole list once, rebuilding group order and group sizes, then looks up sample entries
 * by label to compare stored value and shown title. The second gives queries to the search and
 * compares the titles found, in order.
 */
#include "features/products/data/unit_catalogue.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

QStringList titles(const QList<UnitEntry>& entries) {
    QStringList list;
    for (const UnitEntry& entry : entries)
        list << entry.title();
    return list;
}

TEST(UnitCatalogue, HoldsTheGroupsInOrderWithTheirValues) {
    const QList<UnitEntry>& units = unitCatalogue();
    ASSERT_EQ(units.size(), 73);
    QStringList groups;
    QMap<QString, int> sizes;
    for (const UnitEntry& entry : units) {
        // A group is added when it differs from the one before, so a group split in two places
        // would appear twice and fail the order check below.
        if (groups.isEmpty() || groups.last() != entry.group)
            groups << entry.group;
        ++sizes[entry.group];
    }
    EXPECT_EQ(groups, QStringList({"Conteo", "Peso", "Volumen", "Longitud", "Área", "Otros"}));
    // The six sizes add up to the total: 31 + 8 + 13 + 7 + 2 + 12 = 73.
    EXPECT_EQ(sizes["Conteo"], 31);
    EXPECT_EQ(sizes["Peso"], 8);
    EXPECT_EQ(sizes["Volumen"], 13);
    EXPECT_EQ(sizes["Longitud"], 7);
    EXPECT_EQ(sizes["Área"], 2);
    EXPECT_EQ(sizes["Otros"], 12);

    struct Case {
        const char* label;
        const char* value;
        const char* title;
    };
    const Case cases[] = {
        {"Media docena", "media docena", "Media docena"},
        {"Blíster", "blíster", "Blíster"},
        {"Kilogramo", "kg", "Kilogramo (kg)"},
        {"Gramo", "g", "Gramo (g)"},
        {"Libra", "lb", "Libra (lb)"},
        {"Onza", "onza", "Onza (oz)"},
        {"Arroba", "arroba", "Arroba (@)"},
        {"Litro", "l", "Litro (l)"},
        {"Galón", "galón", "Galón (gal)"},
        {"Cuchara pequeña", "cuchara pequeña", "Cuchara pequeña"},
        {"Onza líquida", "onza líquida", "Onza líquida (fl oz)"},
        {"Metro", "m", "Metro (m)"},
        {"Centímetro", "centímetro", "Centímetro (cm)"},
        {"Metro cuadrado", "m²", "Metro cuadrado (m²)"},
        {"Día", "día", "Día"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto entry = std::find_if(units.begin(), units.end(), [&](const UnitEntry& e) {
            return e.label == QString::fromUtf8(c.label);
        });
        ASSERT_NE(entry, units.end());
        EXPECT_EQ(entry->value, QString::fromUtf8(c.value));
        EXPECT_EQ(entry->title(), QString::fromUtf8(c.title));
    }
    // Fewer than 73 here would mean that two entries share a stored value, and a product's unit
    // could no longer be traced to one entry.
    EXPECT_EQ(unitValues().size(), 73) << "every value is its own";
    for (const QString& value : mostUsedUnits())
        EXPECT_TRUE(unitEntryOf(value)) << value.toStdString();
}

TEST(UnitCatalogue, SearchFoldsAccentsAndLooksAtLabelSymbolAndValue) {
    EXPECT_EQ(titles(matchUnits(QStringLiteral("kilo"))), QStringList({"Kilogramo (kg)", "Kilómetro (km)"}));
    EXPECT_EQ(titles(matchUnits(QStringLiteral("pequena"))), QStringList({"Cuchara pequeña"}));
    // The letters "fl" stand in neither the label nor the value of this entry, so the hit comes
    // from its symbol, "fl oz".
    EXPECT_EQ(titles(matchUnits(QStringLiteral("fl"))), QStringList({"Onza líquida (fl oz)"}));
    EXPECT_EQ(titles(matchUnits(QStringLiteral("  CAJ "))), QStringList({"Caja", "Cajetilla"}));
    EXPECT_TRUE(matchUnits(QStringLiteral("zzz")).isEmpty());
    // Spaces are trimmed first, so a blank query filters nothing out.
    EXPECT_EQ(matchUnits(QStringLiteral("  ")).size(), 73);
}

} // namespace
