/*
 * Blank text trims to empty and gives nullopt; " a " gives "a".
 */
#include "core/text/trimmed.h"

namespace verallo {

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace verallo
