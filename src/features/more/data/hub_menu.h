#pragma once

#include "app/theme/vr_icons.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace verallo {

// The six tints of the hub's icon squares, shared by its groups, its settings list and its search.
enum class Tint { Blue, Green, Teal, Violet, Orange, Purple };

QColor tintColor(Tint tint);

// What decides which tools the hub lists: computed again on every build from the membership, the business
// settings and the shift rule.
struct HubAccess {
    bool isAdmin = false;
    // Only ever true for a seller of a business that lets sellers receive goods.
    bool canReceive = false;
    // The business makes sellers open a shift before selling.
    bool requireShift = false;

    bool operator==(const HubAccess&) const = default;
};

// How a row is drawn: a plain menu row, or the catalogue-orders row with its pending count.
enum class RowKind { Plain, PendingOrders };

// One row of the hub, a group page or the settings list. A tap opens `route` above the current page.
struct MenuEntry {
    VrIcon icon;
    Tint tint = Tint::Blue;
    QString title;
    QString route;
    QString subtitle;
    RowKind kind = RowKind::Plain;
    // The guided-tour step that points at this row; empty for none.
    QString tourId;

    bool operator==(const MenuEntry&) const = default;
};

// A group's rows: its main entries, then those its page lists under "Más opciones".
struct GroupEntries {
    QList<MenuEntry> main;
    QList<MenuEntry> further;

    bool operator==(const GroupEntries&) const = default;
};

inline const QString kHubLocation = QStringLiteral("/mas");
inline const QString kTourCatalogue = QStringLiteral("more.catalogo");

// The five group ids with their titles, in the hub's order.
const QList<std::pair<QString, QString>>& hubGroups();
// The title of group `id`; nothing for an id that is not one of the five.
std::optional<QString> groupTitle(const QString& id);
// "/mas/grupo/" followed by `id`.
QString groupRoute(const QString& id);

// The rows of group `id` that `access` may open; two empty lists for an unknown id. The team group is not
// filtered by role: the hub only links it for administrators.
GroupEntries groupEntries(const QString& id, const HubAccess& access);

// "Lo esencial": the everyday tools of simple mode.
QList<MenuEntry> essentials(const HubAccess& access);

// "Mis números", with the subtitle of the role.
MenuEntry numbersRow(const HubAccess& access);

// The rows of the narrow hub that open the groups and the figures.
QList<MenuEntry> hubGroupRows(const HubAccess& access);

} // namespace verallo
