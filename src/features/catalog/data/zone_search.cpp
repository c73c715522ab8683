#include "features/catalog/data/zone_search.h"

#include "core/text/normalize.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace verallo {

ZoneSearch::ZoneSearch(const QList<DeliveryZone>& zones, const GeoMap& geo) {
    QHash<QString, int> rank;
    const QStringList known = geo.provinces();
    for (int i = 0; i < known.size(); ++i)
        rank.insert(known[i], i);

    // The distinct provinces in the order they first appear, then ranked: unknown ones (-1) first, the rest
    // by their place in the province list; the sort is stable, so unknown ones keep their first-seen order.
    QStringList seen;
    QHash<QString, int> firstSeen;
    for (const DeliveryZone& zone : zones)
        if (!firstSeen.contains(zone.province)) {
            firstSeen.insert(zone.province, int(seen.size()));
            seen.append(zone.province);
        }
    m_provinces = seen;
    std::stable_sort(m_provinces.begin(), m_provinces.end(), [&rank](const QString& a, const QString& b) {
        return rank.value(a, -1) < rank.value(b, -1);
    });
    QHash<QString, int> groupOf;
    for (int i = 0; i < m_provinces.size(); ++i)
        groupOf.insert(m_provinces[i], i);

    m_folded.reserve(zones.size());
    m_groupOf.reserve(zones.size());
    for (const DeliveryZone& zone : zones) {
        m_folded.append(normalizeText(zone.municipality + QLatin1Char(' ') + zone.province));
        m_groupOf.append(groupOf.value(zone.province));
    }
}

QList<ZoneGroup> ZoneSearch::groups(const QString& query) const {
    const QString needle = normalizeText(query.trimmed());
    QList<QList<int>> members(m_provinces.size());
    for (int i = 0; i < m_folded.size(); ++i)
        if (needle.isEmpty() || m_folded[i].contains(needle))
            members[m_groupOf[i]].append(i);
    QList<ZoneGroup> groups;
    for (int g = 0; g < m_provinces.size(); ++g)
        if (!members[g].isEmpty())
            groups.append(ZoneGroup{m_provinces[g], std::move(members[g])});
    return groups;
}

} // namespace verallo
