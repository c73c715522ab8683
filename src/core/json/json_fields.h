#pragma once

#include "core/json/json.h"
#include "core/time/server_time.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// A JSON value as the text the server meant: strings as they are, anything else in its JSON form.
QString jsonText(const Json& value);

// The value under `key` of `object`, read in place (no copy); null when it has none.
const Json& fieldOrNull(const Json& object, const char* key);

// The text under `key` of `object`. FormatException "<what> without a text "<key>"" otherwise; the object is
// not quoted in the error (it may hold a token or a customer's data).
QString requiredText(const Json& object, const char* key, const QString& what);

// The text under `key` of `object`; none when it is missing, null or not text (and for a non-object).
std::optional<QString> jsonTextField(const Json& object, const char* key);

// A parameter that may be absent: the text, or null for none.
Json textOrNull(const std::optional<QString>& value);

// parseServerTime for a JSON value; none unless it is a text holding such a time.
std::optional<QDateTime> parseServerTime(const Json& value);

} // namespace verallo
