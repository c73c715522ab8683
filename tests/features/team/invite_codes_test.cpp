/*
 * Checks, without a backend, the pure text functions for invite codes: cleaning what was typed,
 * telling whether it is a code, grouping it for display, and putting it into a link and a share
 * text.
 */
#include "features/team/data/invite_codes.h"

#include <gtest/gtest.h>

using namespace verallo;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(InviteCodes, AreNormalisedToAsciiLettersAndDigitsInCapitals) {
    struct Row {
        const char* given;
        const char* normalised;
        bool code;
    };
    // Anything but ASCII letters and digits is dropped, and the result is a code when exactly 12
    // characters remain. Letters inside markup count: the bold tags leave two Bs, giving 14
    // characters. Accented letters are dropped, not turned into plain ones, so the row with ñandú
    // keeps 11.
    const Row rows[] = {
        {"abcd-efgh-2345", "ABCDEFGH2345", true},
        {"ABCD EFGH 2345", "ABCDEFGH2345", true},
        {"  abcd\tefgh\n2345  ", "ABCDEFGH2345", true},
        {"<b>ABCD</b>EFGH2345", "BABCDBEFGH2345", false},
        {"<script>alert(1)</script>", "SCRIPTALERT1SCRIPT", false},
        {"ñandú-2345-ÁÉÍÓ-abcd", "AND2345ABCD", false},
        {"ABCD-EFGH-234", "ABCDEFGH234", false},
        {"ABCDEFGH23456", "ABCDEFGH23456", false},
        {"", "", false},
        // Full-width letters look like ASCII ones but are not.
        {"ＡＢＣＤEFGH2345", "EFGH2345", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(normalizeInviteCode(u(row.given)), u(row.normalised)) << row.given;
        EXPECT_EQ(isInviteCode(u(row.given)), row.code) << row.given;
    }
}

TEST(InviteCodes, ShowTwelveCharactersInThreeGroupsAndAnythingElseAsItIs) {
    EXPECT_EQ(prettyInviteCode(u("ABCDEFGH2345")), u("ABCD-EFGH-2345"));
    EXPECT_EQ(prettyInviteCode(u("ABC")), u("ABC"));
    EXPECT_EQ(prettyInviteCode(u("ABCDEFGH23456")), u("ABCDEFGH23456"));
}

TEST(InviteCodes, TheShareTextCarriesTheLinkAndTheCodeInDisplayForm) {
    // The link takes the bare code, while the sentence to be typed from takes the grouped form.
    const QString link = inviteLink(u("https://verallo.app"), u("K7Q2M9ZX4T1B"));
    EXPECT_EQ(link, u("https://verallo.app/unirse/K7Q2M9ZX4T1B"));
    EXPECT_EQ(inviteShareText(u("Bodega La Esquina"), link, u("K7Q2M9ZX4T1B")),
              u("Te invito a vender en Bodega La Esquina con Verallo.\nAbre este enlace: "
                "https://verallo.app/unirse/K7Q2M9ZX4T1B\n(o escribe el código K7Q2-M9ZX-4T1B en la app)"));
}
