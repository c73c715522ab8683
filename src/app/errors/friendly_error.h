#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

namespace verallo {

// The one plain Spanish sentence a screen shows for a failure: the text of the first known code that the
// error's search text contains (case-sensitive), or a general "check your connection" sentence. Never empty.
QString friendlyError(const std::exception_ptr& error);
QString friendlyError(const QString& errorText);

// Whether a write failed only because it would sell below cost, so the screen can ask and send it again
// with the below-cost confirmation set.
bool isBelowCost(const std::exception_ptr& error);
bool isBelowCost(const QString& errorText);

// How long a message bar with `text` stays: 4 s plus 1 s per whole 40 UTF-16 code units, at most 10 s.
std::chrono::seconds messageDisplayTime(const QString& text);

// When a message bar closes by itself: after its display time, or never for an error bar, which stays until
// the user closes it.
std::optional<std::chrono::milliseconds> messageAutoCloseAfter(const QString& text, bool error);

} // namespace verallo
