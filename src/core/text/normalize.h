#pragma once

#include <QString>

namespace verallo {

// The folded form every search field compares: lower case, with the Spanish accented vowels and ñ reduced to
// their plain letters. Other characters are only lower-cased.
QString normalizeText(const QString& text);

} // namespace verallo
