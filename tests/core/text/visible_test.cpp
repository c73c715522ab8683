/*
 * Checks visibleLength and rendersAsNothing over one table of strings, so that the count and the
 * yes/no answer must agree on each row.
 */
#include "core/text/visible.h"

#include <gtest/gtest.h>

using namespace verallo;

TEST(VisibleText, WhatShowsNothingCountsNothing) {
    const struct {
        const char* name;
        QString text;
        // Differs from text.size() where units do not match what is seen: U+1D49C takes two QChar
        // units but counts 1, and e followed by U+0301 also counts 1.
        int visible;
    } rows[] = {
        {"empty", QString(), 0},
        {"spaces and tabs", QStringLiteral(" \t \n "), 0},
        {"zero-width space and joiners", QString::fromUtf8("\u200B\u200C\u200D\u2060"), 0},
        {"NUL and other controls", QString(QChar(0)) + QChar(7) + QChar(0x7F), 0},
        {"combining marks alone", QString::fromUtf8("\u0301\u0308\u20DD"), 0},
        {"direction marks and isolates", QString::fromUtf8("\u200E\u200F\u202A\u202E\u2066\u2069"), 0},
        {"byte-order mark and soft hyphen", QString::fromUtf8("\uFEFF\u00AD"), 0},
        {"blank fillers", QString::fromUtf8("\u3164\u2800\u115F"), 0},
        {"no-break and ideographic spaces", QString::fromUtf8("\u00A0\u3000\u2007"), 0},
        {"a name", QStringLiteral("Ana"), 3},
        {"a letter with its mark", QString::fromUtf8("e\u0301"), 1},
        {"a name hidden among invisibles", QString::fromUtf8("\u200BA\u200Bn\u200Ba"), 3},
        {"digits and symbols", QStringLiteral("#12"), 3},
        {"a letter beyond the first plane", QString::fromUtf8("\U0001D49C"), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(visibleLength(row.text), row.visible);
        // A count of 0 must mean nothing shows; a count of 1 is already enough to make this false.
        EXPECT_EQ(rendersAsNothing(row.text), row.visible == 0);
    }
}
