#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// A navigation target: "/path?query". The path keeps its percent-encoding (it is what the location text
// shows); segments and query values are decoded on demand. Empty segments and a trailing slash are dropped,
// and a path without a leading slash is taken from the root, so "/mas//avisos/" and "mas/avisos" both name
// "/mas/avisos". A fragment ("#...") is ignored.
class Location {
public:
    Location() = default;
    static Location parse(const QString& text);

    // The matched location: the normalized path, without the query.
    const QString& path() const { return m_path; }
    // The raw query text, without the "?".
    const QString& query() const { return m_query; }
    // The path followed by "?query" when there is one.
    QString toString() const;

    // The path segments still percent-encoded.
    const QStringList& rawSegments() const { return m_rawSegments; }
    // The decoded segments; nothing when some percent-encoding is malformed.
    std::optional<QStringList> segments() const;
    // The path as the routes match it: its segments decoded ("/%61dmin" is "/admin"). Nothing when some
    // percent-encoding is malformed.
    std::optional<QString> decodedPath() const;
    // The decoded query parameters ("+" is a blank); a repeated name keeps its last value. Nothing when some
    // percent-encoding is malformed.
    std::optional<QHash<QString, QString>> queryParameters() const;

    bool operator==(const Location& other) const = default;

private:
    QString m_path = QStringLiteral("/");
    QStringList m_rawSegments;
    QString m_query;
};

// Decodes %XX sequences as UTF-8. Nothing when a "%" is not followed by two hex digits or the bytes are not
// valid UTF-8.
std::optional<QString> percentDecode(const QString& text);

} // namespace verallo
