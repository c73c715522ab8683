#pragma once

#include "app/theme/vr_icons.h"
#include "features/more/data/hub_menu.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace verallo {

struct InstalledInfo;

// One section of the settings: its id (of "/mas/ajustes/<id>"), title, subtitle, icon and tint.
struct SettingsSection {
    QString id;
    QString title;
    QString subtitle;
    VrIcon icon;
    Tint tint = Tint::Blue;

    bool operator==(const SettingsSection&) const = default;
};

// The six sections in the order the settings list them: cuenta, apariencia, avisos, impresion, soporte and
// privacidad.
const QList<SettingsSection>& settingsSections();
// The section of `id`; none for an id that is not one of the six.
std::optional<SettingsSection> settingsSection(const QString& id);
// "/mas/ajustes/" followed by `id`.
QString settingsSectionRoute(const QString& id);

// The footer under "Cerrar sesión" with `pending` operations waiting to be sent ("Hay 2 ventas sin
// sincronizar: …", plural even for one); empty without any.
QString signOutFooter(int pending);
// What the sign-out dialog warns of: the e-mail and password needed again with nothing pending, else how
// many sales wait and what becomes of them ("venta" for one).
QString signOutWarning(int pending);

// The subtitle of "Firma digital de la aplicación": the installed package's certificate fingerprint cut to
// 16 characters in capitals with "…" ("no disponible" without one), then the version and its code (this
// build's when the platform does not tell).
QString signatureText(const std::optional<InstalledInfo>& installed);

// The e-mail to support, its subject naming this version and build.
QUrl supportMailLink();

} // namespace verallo
