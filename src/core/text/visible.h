#pragma once

#include <QString>

namespace verallo {

// How many characters of `text` a reader sees: white space, control characters (NUL among them), format
// characters (zero-width spaces and joiners, direction marks, the byte-order mark), the fillers that draw
// blank, and combining marks with no letter to sit on count nothing. A name or a reason needs some.
int visibleLength(const QString& text);

// The text shows nothing at all: refused as a name or a reason, like an empty one.
inline bool rendersAsNothing(const QString& text) {
    return visibleLength(text) == 0;
}

} // namespace verallo
