/*
 * Runs normalizeText over a table of UTF-8 strings and checks that accented vowels and ñ of either
 * case end as plain lower-case letters, while spaces, digits and unaccented letters survive.
 */
#include "core/text/normalize.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(NormalizeText, LowerCasesThenFoldsTheTable) {
    const struct {
        const char* text;
        const char* folded;
    } rows[] = {
        {"Ñandú ÁGIL", "nandu agil"},
        {"Café con Leche 123", "cafe con leche 123"},
        {"áàäâ éèëê íìïî óòöô úùüû ñ", "aaaa eeee iiii oooo uuuu n"},
        {"ÁÀÄÂ ÉÈËÊ ÍÌÏÎ ÓÒÖÔ ÚÙÜÛ Ñ", "aaaa eeee iiii oooo uuuu n"},
        // Letters outside the table are only lower-cased.
        {"Ç ã Õ ø", "ç ã õ ø"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(normalizeText(QString::fromUtf8(row.text)), QString::fromUtf8(row.folded));
    }
}
