/*
 * Folds text one UTF-16 unit at a time through a fixed table, so the result keeps the length of
 * the lower-cased text.
 */
#include "core/text/normalize.h"

#include <array>
#include <utility>

namespace verallo {

namespace {

constexpr std::array<std::pair<char16_t, char16_t>, 21> kFolds{{
    {u'á', u'a'}, {u'à', u'a'}, {u'ä', u'a'}, {u'â', u'a'}, {u'é', u'e'}, {u'è', u'e'}, {u'ë', u'e'},
    {u'ê', u'e'}, {u'í', u'i'}, {u'ì', u'i'}, {u'ï', u'i'}, {u'î', u'i'}, {u'ó', u'o'}, {u'ò', u'o'},
    {u'ö', u'o'}, {u'ô', u'o'}, {u'ú', u'u'}, {u'ù', u'u'}, {u'ü', u'u'}, {u'û', u'u'}, {u'ñ', u'n'},
}};

} // namespace

QString normalizeText(const QString& text) {
    // Lower-casing comes first because the table lists only small letters: 'Á' becomes 'á', then
    // 'a'.
    QString folded = text.toLower();
    for (QChar& c : folded) {
        for (const auto& [accented, plain] : kFolds) {
            if (c.unicode() == accented) {
                c = QChar(plain);
                break;
            }
        }
    }
    return folded;
}

} // namespace verallo
