/*
 * Decides which links may be opened outside the program and hands over those that pass.
 * openExternalLink asks isAllowedExternalLink before it reads the targets from the container, so a
 * refused link never reaches them.
 */
#include "app/notifications/external_link.h"

#include "app/notifications/text_share_sheet.h"
#include "core/logging/log.h"

namespace verallo {

// Works as an allow list, with false for whatever is not named. "mailto:?subject=Hi" is refused
// too, because its path, the address, is empty.
bool isAllowedExternalLink(const QUrl& link) {
    if (!link.isValid())
        return false;
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !link.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return !link.path().isEmpty();
    return false;
}

// Encoding keeps the parts apart: "A & B" becomes "A%20%26%20B", so its "&" cannot begin another
// parameter. The "@" stays as it is.
QUrl mailLink(const QString& address, const QString& subject, const QString& body) {
    QByteArray encoded =
        "mailto:" + QUrl::toPercentEncoding(address, "@") + "?subject=" + QUrl::toPercentEncoding(subject);
    if (!body.isEmpty())
        encoded += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool openExternalLink(ProviderContainer& container, const QUrl& link) {
    if (!isAllowedExternalLink(link)) {
        // The address itself may carry what the user wrote: only its scheme is told.
        qCWarning(lcApp).noquote() << "A link with the scheme" << link.scheme() << "was not opened";
        return false;
    }
    if (container.read(textShareTargetsProvider)->openLink(link))
        return true;
    qCWarning(lcApp).noquote() << "Nothing opened a" << link.scheme() << "link";
    return false;
}

} // namespace verallo
