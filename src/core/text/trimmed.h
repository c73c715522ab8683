#pragma once

#include <QString>

#include <optional>

namespace verallo {

// What a form's optional field holds: its trimmed text, or none when nothing is left of it.
std::optional<QString> trimmedOrNone(const QString& text);

} // namespace verallo
