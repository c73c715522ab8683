#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// An ISO-8601 time as the server writes it, with or without milliseconds and with any UTC offset; a time
// without an offset is the server's, in UTC. None when the text is not such a time.
std::optional<QDateTime> parseServerTime(const QString& iso);

// `instant` as payloads carry times: UTC, ISO-8601 with milliseconds and a final "Z".
QString utcIsoText(const QDateTime& instant);

} // namespace verallo
