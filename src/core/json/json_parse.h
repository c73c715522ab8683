#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>
#include <string_view>

namespace verallo {

// Deeper nesting than this is refused before anything is built: copying, printing or freeing a value nested
// tens of thousands deep recurses past the end of the stack.
inline constexpr int kMaxJsonDepth = 256;

// The JSON of `text` (UTF-8). FormatException when it is not JSON or nests deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
Json parseJson(const QByteArray& text);
// The same, none instead of raising.
std::optional<Json> tryParseJson(std::string_view text);
std::optional<Json> tryParseJson(const QByteArray& text);

// parseJson for an answer that may be large: from kOffThreadParseBytes on it is parsed on a worker thread so
// the UI stays responsive; the result (or FormatException) arrives on the UI thread like any other answer.
inline constexpr qsizetype kOffThreadParseBytes = 256 * 1024;
QCoro::Task<Json> parseJsonOffThread(QByteArray text);

} // namespace verallo
