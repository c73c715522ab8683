/*
 * Checks how delivery zones are grouped by province and narrowed by a typed query. A search is
 * built from the zones and the province list, and each query returns groups holding indexes into
 * those zones, which the tests turn back into names to compare.
 */
#include "features/catalog/data/zone_search.h"

#include <gtest/gtest.h>

namespace verallo {
namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The price is the same throughout, as these tests look at names alone.
DeliveryZone at(const char* province, const char* municipality) {
    return DeliveryZone{u(province), u(municipality), Decimal(100)};
}

// Built on first use and kept for the whole run, so the returned reference stays valid for each
// search made from it.
const GeoMap& geo() {
    static const GeoMap map{{u("Pinar del Río"), {u("Viñales"), u("Sandino")}},
                            {u("La Habana"), {u("Playa"), u("Cerro"), u("Regla")}},
                            {u("Matanzas"), {u("Cárdenas"), u("Colón")}}};
    return map;
}

// The zones of each group by municipality, for reading a result at a glance.
QList<QPair<QString, QStringList>> shown(const QList<DeliveryZone>& zones, const QList<ZoneGroup>& groups) {
    QList<QPair<QString, QStringList>> out;
    for (const ZoneGroup& group : groups) {
        QStringList names;
        // The indexes mean something only for the list the search was built from, so callers must
        // pass that same list.
        for (int index : group.zones)
            names << zones[index].municipality;
        out.append({group.province, names});
    }
    return out;
}

TEST(ZoneSearch, GroupsFollowTheProvinceListWithUnknownProvincesFirst) {
    // Isla and Atlántida are not in the province list; they come first, in the order they appear
    // here. The known provinces then follow the list, which puts La Habana before Matanzas. Inside
    // a group the zones keep their own order, so Regla stays ahead of Playa.
    const QList<DeliveryZone> zones{at("Matanzas", "Colón"),    at("La Habana", "Regla"),
                                    at("Isla", "Nueva Gerona"), at("La Habana", "Playa"),
                                    at("Atlántida", "Norte"),   at("Isla", "La Demajagua")};
    const ZoneSearch search(zones, geo());
    EXPECT_EQ(shown(zones, search.groups(QString())),
              (QList<QPair<QString, QStringList>>{{u("Isla"), {u("Nueva Gerona"), u("La Demajagua")}},
                                                  {u("Atlántida"), {u("Norte")}},
                                                  {u("La Habana"), {u("Regla"), u("Playa")}},
                                                  {u("Matanzas"), {u("Colón")}}}));
}

TEST(ZoneSearch, AQueryFindsPartOfEitherNameWithoutCaseOrAccents) {
    const QList<DeliveryZone> zones{at("Pinar del Río", "Viñales"), at("Matanzas", "Cárdenas"),
                                    at("La Habana", "Playa"), at("Matanzas", "Colón")};
    const ZoneSearch search(zones, geo());
    struct Case {
        const char* query;
        QList<QPair<QString, QStringList>> groups;
    };
    // Queries are trimmed and compared without case or accents, so "  VINA " finds Viñales. A
    // match on the province brings all its zones, as "MATAN" does with both in Matanzas. Blank
    // text filters nothing, and a query without matches gives no groups rather than empty ones.
    const Case cases[] = {
        {"  VINA ", {{u("Pinar del Río"), {u("Viñales")}}}},
        {"cardenas", {{u("Matanzas"), {u("Cárdenas")}}}},
        {"MATAN", {{u("Matanzas"), {u("Cárdenas"), u("Colón")}}}},
        {"rio", {{u("Pinar del Río"), {u("Viñales")}}}},
        // The municipality and the province are read as one text: a query may run from one into the other.
        {"playa la", {{u("La Habana"), {u("Playa")}}}},
        {"   ",
         {{u("Pinar del Río"), {u("Viñales")}},
          {u("La Habana"), {u("Playa")}},
          {u("Matanzas"), {u("Cárdenas"), u("Colón")}}}},
        {"guantanamo", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(zones, search.groups(u(c.query))), c.groups) << c.query;
}

} // namespace
} // namespace verallo
