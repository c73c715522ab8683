#pragma once

#include <QString>

#include <optional>

namespace verallo {

// The key-value entry "rate_stale": "1" when the server marked the last downloaded US dollar rate as stale,
// "0" otherwise. The rate download writes it; the current rate reads it.
struct RateStaleKey {
    static inline const QString name = QStringLiteral("rate_stale");

    static bool read(const std::optional<QString>& text) { return text == QStringLiteral("1"); }
    static QString write(bool stale) { return stale ? QStringLiteral("1") : QStringLiteral("0"); }
};

} // namespace verallo
