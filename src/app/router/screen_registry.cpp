/*
 * Keeps the screen builders in a short list searched from the front by exact pattern text;
 * matching a path to a pattern happens elsewhere.
 */
#include "app/router/screen_registry.h"

namespace verallo {

void ScreenRegistry::add(const QString& pattern, ScreenBuilder builder) {
    for (auto& [known, existing] : m_screens)
        if (known == pattern) {
            // Overwriting in place keeps the position of the first registration, which patterns()
            // reports.
            existing = std::move(builder);
            return;
        }
    m_screens.emplace_back(pattern, std::move(builder));
}

ScreenBuilder ScreenRegistry::builderFor(const QString& pattern) const {
    for (const auto& [known, builder] : m_screens)
        if (known == pattern)
            return builder;
    return {};
}

QStringList ScreenRegistry::patterns() const {
    QStringList patterns;
    for (const auto& entry : m_screens)
        patterns << entry.first;
    return patterns;
}

} // namespace verallo
