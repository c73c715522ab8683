#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace verallo {

// Provinces and their municipalities, both in the order the user sees them everywhere: nothing sorts them.
class GeoMap {
public:
    using Entry = std::pair<QString, QStringList>;

    GeoMap() = default;
    GeoMap(std::initializer_list<Entry> entries);

    // Adds a province at the end, or replaces the municipalities of one already held, keeping its place.
    void insert(const QString& province, QStringList municipalities);

    const QList<Entry>& entries() const { return m_entries; }
    QStringList provinces() const;
    bool contains(const QString& province) const { return indexOf(province) >= 0; }
    // The province's municipalities; none for a province not held.
    QStringList municipalities(const QString& province) const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    friend bool operator==(const GeoMap&, const GeoMap&) = default;

private:
    qsizetype indexOf(const QString& province) const;

    QList<Entry> m_entries;
};

} // namespace verallo
