/*
 * Gives out build settings held in preprocessor macros, so they are fixed at compile time.
 * QStringLiteral needs a string literal, so a setting left blank must still be defined as an empty
 * one.
 */
#include "core/config/env.h"

#include "core/config/env_generated.h"

namespace verallo {

QString Env::apiUrl() {
    return QStringLiteral(VERALLO_ENV_API_URL);
}
QString Env::rateServiceUrl() {
    return QStringLiteral(VERALLO_ENV_RATE_SERVICE_URL);
}
QString Env::catalogUrl() {
    const QString site = QStringLiteral(VERALLO_ENV_CATALOG_URL);
    // Falls back to apiUrl(), which may itself be empty in a build without a backend.
    return site.isEmpty() ? apiUrl() : site;
}
QString Env::windowsUpdateKey() {
    return QStringLiteral(VERALLO_ENV_WINDOWS_UPDATE_KEY);
}
QString Env::supportEmail() {
    return QStringLiteral(VERALLO_ENV_SUPPORT_EMAIL);
}
QString Env::supportWhatsApp() {
    return QStringLiteral(VERALLO_ENV_SUPPORT_WHATSAPP);
}
QString Env::supportInstagramUrl() {
    return QStringLiteral(VERALLO_ENV_SUPPORT_INSTAGRAM_URL);
}
QString Env::supportFacebookUrl() {
    return QStringLiteral(VERALLO_ENV_SUPPORT_FACEBOOK_URL);
}
QString Env::version() {
    return QStringLiteral(VERALLO_VERSION);
}
int Env::buildNumber() {
    return VERALLO_BUILD_NUMBER;
}

} // namespace verallo
