/*
 * Keeps provinces in a list of pairs, in the order they were inserted. Every lookup by name goes
 * through the scan in indexOf(), whose -1 means append when inserting and an empty list when
 * reading.
 */
#include "features/catalog/data/geo_map.h"

namespace verallo {

GeoMap::GeoMap(std::initializer_list<Entry> entries) {
    // Going through insert() keeps each province unique: one listed twice keeps its first place
    // and takes the later municipalities.
    for (const auto& [province, municipalities] : entries)
        insert(province, municipalities);
}

void GeoMap::insert(const QString& province, QStringList municipalities) {
    if (const qsizetype at = indexOf(province); at >= 0)
        m_entries[at].second = std::move(municipalities);
    else
        m_entries.append({province, std::move(municipalities)});
}

QStringList GeoMap::provinces() const {
    QStringList names;
    names.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        names.append(entry.first);
    return names;
}

QStringList GeoMap::municipalities(const QString& province) const {
    const qsizetype at = indexOf(province);
    return at >= 0 ? m_entries[at].second : QStringList();
}

qsizetype GeoMap::indexOf(const QString& province) const {
    // Sixteen provinces: a scan is cheaper than keeping an index in step.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == province)
            return i;
    }
    return -1;
}

} // namespace verallo
