/*
 * Text functions for invitation codes that keep no state and ask no server. normalizeInviteCode
 * brings typed text to one form, isInviteCode judges that form by its length, and the others build
 * what is shown or shared.
 */
#include "features/team/data/invite_codes.h"

namespace verallo {

QString normalizeInviteCode(const QString& code) {
    QString normalised;
    // The ranges are spelled out because QChar::isLetter would also accept "ñ".
    for (const QChar c : code)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            normalised.append(c.toUpper());
    return normalised;
}

bool isInviteCode(const QString& code) {
    const QString normalised = normalizeInviteCode(code);
    // Normalising keeps only letters and digits: the length is all there is left to check.
    return normalised.size() == kInviteCodeLength;
}

QString prettyInviteCode(const QString& code) {
    // The size is taken as given, without normalising: a code already grouped with dashes has 14
    // characters and comes back unchanged.
    if (code.size() != kInviteCodeLength)
        return code;
    return code.left(4) + u'-' + code.mid(4, 4) + u'-' + code.mid(8);
}

QString inviteLink(const QString& publicUrl, const QString& code) {
    return publicUrl + QStringLiteral("/unirse/") + code;
}

QString inviteShareText(const QString& businessName, const QString& link, const QString& code) {
    return QStringLiteral("Te invito a vender en ") + businessName +
           QStringLiteral(" con Verallo.\nAbre este enlace: ") + link +
           QStringLiteral("\n(o escribe el código ") + prettyInviteCode(code) + QStringLiteral(" en la app)");
}

} // namespace verallo
