#pragma once

#include <QString>

namespace verallo {

// The build configuration.
struct Env {
    // The backend base URL; empty when the build carries no backend configuration.
    static QString apiUrl();
    static bool isConfigured() { return !apiUrl().isEmpty(); }
    // The maker's web service that refreshes the automatic exchange rate, an address of its own; empty when
    // the build names none.
    static QString rateServiceUrl();
    // The public catalogue site, which shows a shop's catalogue under "/c/" and its link name; the backend's
    // address unless the build names another.
    static QString catalogUrl();
    // The public key of the Windows release feed's signatures, as Base64 text; empty when the build has none.
    static QString windowsUpdateKey();
    static QString supportEmail();
    // The support WhatsApp number as people read it ("+53 5 555 0123").
    static QString supportWhatsApp();
    // The maker's pages on Instagram and Facebook (https).
    static QString supportInstagramUrl();
    static QString supportFacebookUrl();
    static QString version();
    static int buildNumber();
};

} // namespace verallo
