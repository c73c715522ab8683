/*
 * Holds the fixed table of settings sections and builds the texts, routes and mail link that the
 * settings show. The functions keep no state besides that table, which is built once and shared by
 * reference. Lookups go through the table, while the texts depend only on their arguments and on
 * the values of Env.
 */
#include "features/settings/data/settings_sections.h"

#include "app/notifications/external_link.h"
#include "core/config/env.h"
#include "features/more/data/hub_icons.h"
#include "features/updates/data/update_channel.h"

namespace verallo {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<SettingsSection>& settingsSections() {
    namespace icons = hub_icons;
    static const QList<SettingsSection> sections{
        {QStringLiteral("cuenta"), QStringLiteral("Cuenta"),
         QStringLiteral("Tu negocio, tu correo y tus datos"), icons::person, Tint::Blue},
        {QStringLiteral("apariencia"), QStringLiteral("Apariencia y letra"),
         QString::fromUtf8("Tema, tamaño de letra y modo sencillo"), icons::night, Tint::Blue},
        {QStringLiteral("avisos"), QStringLiteral("Avisos y sonido"),
         QString::fromUtf8("Qué avisos recibes, vibración y horas de silencio"), icons::bell, Tint::Purple},
        {QStringLiteral("impresion"), QString::fromUtf8("Impresión y tickets"),
         QString::fromUtf8("Impresora y ticket automático al cobrar"), VrIcons::print, Tint::Violet},
        {QStringLiteral("soporte"), QStringLiteral("Ayuda y soporte"),
         QStringLiteral("Ayuda, novedades, actualizaciones y contacto"), VrIcons::help, Tint::Orange},
        {QStringLiteral("privacidad"), QStringLiteral("Privacidad y cuenta en riesgo"),
         QStringLiteral("Tus datos, condiciones de uso y cerrar el negocio"), icons::lock, Tint::Violet},
    };
    return sections;
}

// The id must match exactly, capitals included: "avisos" is found, "Avisos" is not. The result is
// a copy.
std::optional<SettingsSection> settingsSection(const QString& id) {
    for (const SettingsSection& section : settingsSections())
        if (section.id == id)
            return section;
    return std::nullopt;
}

// The id is not checked against the table; settingsSection is what tells a known id from an
// unknown one.
QString settingsSectionRoute(const QString& id) {
    return QStringLiteral("/mas/ajustes/") + id;
}

// Zero and negative counts both give the empty text.
QString signOutFooter(int pending) {
    if (pending < 1)
        return {};
    return QStringLiteral("Hay ") + QString::number(pending) +
           QStringLiteral(" ventas sin sincronizar: se enviarán al volver a entrar con esta cuenta.");
}

// With 1 it begins "Hay 1 venta sin enviar", with 3 "Hay 3 ventas sin enviar".
QString signOutWarning(int pending) {
    if (pending < 1)
        return QString::fromUtf8("Tendrás que volver a escribir tu correo y contraseña.");
    return QStringLiteral("Hay ") + QString::number(pending) + QLatin1Char(' ') +
           (pending == 1 ? QStringLiteral("venta") : QStringLiteral("ventas")) +
           QString::fromUtf8(
               " sin enviar. Se enviarán cuando vuelvas a entrar con esta cuenta y tengas internet.");
}

// No package information and an empty certificate both read "no disponible".
QString signatureText(const std::optional<InstalledInfo>& installed) {
    const QString cert = installed ? installed->cert : QString();
    // "ab12cd34ef56ab78ff00" becomes "AB12CD34EF56AB78…". The ellipsis is added to a shorter value
    // too.
    const QString fingerprint =
        cert.isEmpty() ? QStringLiteral("no disponible") : cert.left(16).toUpper() + QString::fromUtf8("…");
    // The fallback depends on `installed` as a whole: when it is present, its name and code are
    // used as they are, so both come from the same source.
    const QString name = installed ? installed->name : Env::version();
    const int code = installed ? installed->code : Env::buildNumber();
    return QStringLiteral("Huella SHA-256: ") + fingerprint + QString::fromUtf8("\nVersión ") + name +
           QString::fromUtf8(" · código ") + QString::number(code);
}

// Version 2.1.0 with build 45 would give the subject "Soporte Verallo 2.1.0 (45)".
QUrl supportMailLink() {
    const QString subject = QStringLiteral("Soporte Verallo ") + Env::version() + QStringLiteral(" (") +
                            QString::number(Env::buildNumber()) + QLatin1Char(')');
    return mailLink(Env::supportEmail(), subject);
}

} // namespace verallo
