#pragma once

#include "features/catalog/data/catalog_records.h"
#include "features/catalog/data/geo_map.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace verallo {

// One card of the zone list: a province and where its zones stand in the zone list, in that list's order.
struct ZoneGroup {
    QString province;
    QList<int> zones;

    bool operator==(const ZoneGroup& other) const = default;
};

// The delivery zones made ready for the search that runs on every keystroke: each zone's municipality and
// province are folded once, when the list changes, and the provinces ranked once in the order of the
// province list, so a keystroke only compares texts.
class ZoneSearch {
public:
    ZoneSearch() = default;
    ZoneSearch(const QList<DeliveryZone>& zones, const GeoMap& geo);

    // The groups of the zones whose folded "municipality province" contains the folded, trimmed `query`
    // (every zone for a blank one). Groups follow the province list; provinces it does not hold come first,
    // in the order they first appear in the zones. No group is empty.
    QList<ZoneGroup> groups(const QString& query) const;

    int size() const { return int(m_folded.size()); }

private:
    QStringList m_folded;
    // For each zone, the group it falls in; groups are numbered in the order they are shown.
    QList<int> m_groupOf;
    QStringList m_provinces;
};

} // namespace verallo
