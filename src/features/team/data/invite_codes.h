#pragma once

#include <QString>

namespace verallo {

// An invitation code is twelve capital letters A to Z and digits once normalised; the server makes them,
// each of one use and for seven days.
inline constexpr int kInviteCodeLength = 12;

// `code` with every character that is not an ASCII letter or digit removed, in capitals: "abcd-efgh 2345"
// becomes "ABCDEFGH2345"; accented letters and "ñ" are dropped.
QString normalizeInviteCode(const QString& code);

// Whether the normalised `code` is twelve letters and digits.
bool isInviteCode(const QString& code);

// A twelve-character code as three groups of four joined by "-" ("ABCD-EFGH-2345"); any other text as it is.
QString prettyInviteCode(const QString& code);

// The address that opens the join screen with `code`: the app's public address (the backend's base address)
// followed by "/unirse/" and the code.
QString inviteLink(const QString& publicUrl, const QString& code);

// What "Compartir invitación" hands to the share sheet.
QString inviteShareText(const QString& businessName, const QString& link, const QString& code);

} // namespace verallo
