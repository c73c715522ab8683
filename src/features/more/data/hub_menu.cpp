/*
 * Holds the hub's menu as data: which tools exist, in which group they stand, and which of them a
 * given role sees. Small builders make the rows, one function for each group picks them by access,
 * and groupEntries() finds that function by id. The simple-mode list and the narrow hub's list
 * draw on the same builders, so a shared row keeps one route and title. Nothing is cached except
 * the table of group titles: lists are made anew on each call from the access passed in.
 */
#include "features/more/data/hub_menu.h"

#include "features/more/data/hub_icons.h"

namespace verallo {

namespace icons = hub_icons;

namespace {

// The literals hold accented letters, as in "Catálogo", so they are decoded as UTF-8; reading them
// as Latin-1 would garble those letters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Makes a plain row without a tour step. A caller that needs another kind or a tour id sets it on
// the returned entry.
MenuEntry row(VrIcon icon, Tint tint, const char* title, const char* route, const char* subtitle) {
    return MenuEntry{icon, tint, s(title), s(route), s(subtitle), RowKind::Plain, {}};
}

// Rows that several lists share.
MenuEntry inventoryRow() {
    return row(icons::inventory, Tint::Green, "Inventario", "/inventario", "Cuánto tienes de cada producto");
}

// The subtitle is left to the caller because the group page and the simple-mode list word it
// differently; route and title stay the same.
MenuEntry receiveRow(const char* subtitle) {
    return row(icons::delivery, Tint::Green, "Me llegó mercancía", "/inventario/recibir", subtitle);
}

MenuEntry receivablesRow() {
    return row(icons::credit, Tint::Blue, "Por cobrar", "/mas/por-cobrar",
               "Fiado: lo que tus clientes te deben");
}

MenuEntry shiftRow() {
    return row(icons::till, Tint::Blue, "Turno y caja", "/mas/turno",
               "Abre tu turno al empezar y cuenta el dinero al terminar");
}

MenuEntry salaryRow() {
    return row(icons::savings, Tint::Teal, "Mi salario", "/mas/mi-salario", "Cuánto te toca cobrar");
}

// The role is tested as well because canReceive describes sellers only and stays false for an
// administrator.
bool mayReceive(const HubAccess& access) {
    return access.isAdmin || access.canReceive;
}

// An administrator gets 4 main and 6 further entries. A seller gets the inventory row, plus the
// receiving row if allowed, and nothing further, so the seller's card has no button for more
// options.
GroupEntries businessGroup(const HubAccess& access) {
    GroupEntries group;
    group.main << inventoryRow();
    // Only the administrator's subtitle mentions the sale price.
    if (mayReceive(access))
        group.main << receiveRow(access.isAdmin ? "Anota lo que te llega: cuánto, a qué costo y a qué precio"
                                                : "Anota lo que te llega: cuánto y a qué costo");
    if (!access.isAdmin)
        return group;
    MenuEntry catalogue = row(icons::store, Tint::Purple, "Catálogo en línea", "/mas/catalogo",
                              "Tus productos con foto y precio en un enlace para tus clientes");
    catalogue.tourId = kTourCatalogue;
    MenuEntry orders = row(icons::orders, Tint::Blue, "Pedidos del catálogo", "/mas/pedidos",
                           "Pedidos de tus clientes por WhatsApp");
    // The kind tells whoever draws the row to show the pending count; the entry itself carries no
    // number.
    orders.kind = RowKind::PendingOrders;
    group.main << catalogue << orders;
    group.further << row(icons::count, Tint::Green, "Conteo físico", "/inventario/conteo",
                         "Cuenta lo que hay en el estante y compáralo con la app")
                  << row(icons::waste, Tint::Green, "Productos perdidos o vencidos", "/mas/mermas",
                         "Lo que se vence, se rompe o se pierde")
                  << row(icons::trend, Tint::Green, "Qué precios subir si sube el dólar", "/mas/precios",
                         "Te dice qué precios conviene subir")
                  << row(icons::cost, Tint::Green, "Cómo se calcula tu costo", "/mas/costo",
                         "Promedio de tus compras o último precio pagado")
                  << row(icons::brush, Tint::Purple, "Personalizar negocio", "/mas/personalizar",
                         "Logo, portada, colores y promociones")
                  << row(icons::advice, Tint::Orange, "Asistente del negocio", "/mas/asistente",
                         "Te dice qué reponer, a quién cobrar y cuándo vendes más");
    return group;
}

// Takes no access because its rows are the same for everyone, so callers must decide who gets to
// see the group.
GroupEntries teamGroup() {
    GroupEntries group;
    group.main << row(icons::personAdd, Tint::Teal, "Usuarios e invitaciones", "/mas/usuarios",
                      "Invita vendedores con un código QR o pausa a alguien")
               << row(icons::trophy, Tint::Teal, "Ventas por vendedor", "/mas/vendedores",
                      "Cuánto vendió cada persona")
               << row(icons::savings, Tint::Teal, "Salario y comisiones", "/mas/comisiones",
                      "Sueldo fijo, cuándo pagar y comisiones");
    group.further << row(icons::warning, Tint::Teal, "Alertas del equipo", "/mas/alertas",
                         "Avisos de cosas raras para revisar con calma");
    return group;
}

// Both roles get the same two main rows; suppliers are added only for an administrator, under the
// further entries.
GroupEntries customersGroup(const HubAccess& access) {
    GroupEntries group;
    group.main << row(icons::person, Tint::Blue, "Clientes", "/mas/clientes", "Las personas que te compran")
               << receivablesRow();
    if (access.isAdmin)
        group.further << row(icons::supplier, Tint::Green, "Proveedores", "/mas/proveedores",
                             "A quién le compras y cuánto le debes");
    return group;
}

// A seller gets 4 main rows: shift, salary, exchange rate and unsent sales. An administrator gets
// 2, shift and unsent sales, with currencies and payments as the single further entry.
GroupEntries moneyGroup(const HubAccess& access) {
    GroupEntries group;
    group.main << shiftRow();
    // These are added before the unsent sales so that row closes the main list for both roles.
    if (!access.isAdmin)
        group.main << salaryRow()
                   << row(icons::exchange, Tint::Violet, "Tasa de cambio", "/mas/tasa",
                          "A cuántos pesos está el dólar hoy");
    group.main << row(icons::offline, Tint::Blue, "Ventas sin enviar", "/mas/sincronizacion",
                      "Sin internet la app guarda tus ventas y las envía sola");
    if (access.isAdmin)
        group.further << row(icons::payments, Tint::Violet, "Monedas y pagos", "/mas/monedas",
                             "Con qué formas de pago cobras y a cuánto está el dólar");
    return group;
}

GroupEntries reportsGroup(const HubAccess& access) {
    GroupEntries group;
    group.main << row(icons::download, Tint::Violet, "Exportar datos", "/mas/exportar",
                      "Saca tus datos en Excel, CSV o PDF");
    if (access.isAdmin)
        group.further << row(icons::summary, Tint::Green, "Informe diario de inventario (IPV)", "/mas/ipv",
                             "Lo que había, entró, se vendió y quedó cada día");
    return group;
}

} // namespace

// The values read as alpha, red, green and blue: 0xFF1A73FF is red 1A, green 73 and blue FF. This
// QColor constructor ignores the alpha byte and makes the colour opaque.
QColor tintColor(Tint tint) {
    switch (tint) {
    case Tint::Blue:
        return QColor(0xFF1A73FF);
    case Tint::Green:
        return QColor(0xFF34C759);
    case Tint::Teal:
        return QColor(0xFF32ADE6);
    case Tint::Violet:
        return QColor(0xFF5856D6);
    case Tint::Orange:
        return QColor(0xFFFF9500);
    case Tint::Purple:
        return QColor(0xFFAF52DE);
    }
    // Reached only by a value outside the enum. With no default in the switch, the compiler can
    // still warn about a new tint that has no case.
    return QColor(0xFF1A73FF);
}

const QList<std::pair<QString, QString>>& hubGroups() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static const QList<std::pair<QString, QString>> groups{
        {s("negocio"), s("Mi negocio")},
        {s("equipo"), s("Mi equipo")},
        {s("clientes"), s("Mis clientes y proveedores")},
        {s("dinero"), s("Dinero y caja")},
        {s("reportes"), s("Reportes y exportar")},
    };
    return groups;
}

std::optional<QString> groupTitle(const QString& id) {
    // A linear search is enough for five entries. The comparison is exact, so the case of the id
    // matters.
    for (const auto& [groupId, title] : hubGroups())
        if (groupId == id)
            return title;
    return std::nullopt;
}

QString groupRoute(const QString& id) {
    return QStringLiteral("/mas/grupo/") + id;
}

// The ids here must match those in hubGroups(). A new group needs an entry in both places, a card
// in boardCards() and a row in hubGroupRows(), since none of these is derived from another.
GroupEntries groupEntries(const QString& id, const HubAccess& access) {
    if (id == QLatin1String("negocio"))
        return businessGroup(access);
    if (id == QLatin1String("equipo"))
        return teamGroup();
    if (id == QLatin1String("clientes"))
        return customersGroup(access);
    if (id == QLatin1String("dinero"))
        return moneyGroup(access);
    if (id == QLatin1String("reportes"))
        return reportsGroup(access);
    // An unknown id is not an error: the caller gets a group without rows.
    return {};
}

// The first three rows are for everyone and the rest depend on access. An administrator without
// the shift rule gets 4 rows; a seller who can't receive goods gets 5, with shift and salary at
// the end.
QList<MenuEntry> essentials(const HubAccess& access) {
    QList<MenuEntry> rows;
    rows << receivablesRow()
         << row(icons::receipt, Tint::Blue, "Historial de ventas", "/mas/historial",
                "Todas tus ventas, con recibo")
         << inventoryRow();
    if (mayReceive(access))
        rows << receiveRow("Anota lo que te llegó y súbelo al inventario");
    // A seller sees the shift row whether or not the business requires shifts; an administrator
    // sees it only when it does.
    if (!access.isAdmin || access.requireShift)
        rows << shiftRow();
    if (!access.isAdmin)
        rows << salaryRow();
    return rows;
}

// Both roles open the same page and only the subtitle differs. The wide hub replaces the title on
// its own copy.
MenuEntry numbersRow(const HubAccess& access) {
    return row(icons::chart, Tint::Violet, "Mis números", "/mas/mis-numeros",
               access.isAdmin ? "Hoy, ventas, ganancias, mes y productos"
                              : "Cuánto vendes por semana, mes y año");
}

// Gives 6 rows to an administrator and 5 to a seller. The group routes are written out here, so
// they must stay equal to what groupRoute() makes of the ids, as in "/mas/grupo/dinero" for
// "dinero".
QList<MenuEntry> hubGroupRows(const HubAccess& access) {
    const bool admin = access.isAdmin;
    QList<MenuEntry> rows;
    rows << row(icons::store, Tint::Purple, "Mi negocio", "/mas/grupo/negocio",
                admin ? "Inventario, catálogo en línea, pedidos y más" : "Inventario y mercancía")
         << numbersRow(access);
    // As on the wide hub, the team link is withheld here because the group itself doesn't check
    // the role.
    if (admin)
        rows << row(icons::team, Tint::Teal, "Mi equipo", "/mas/grupo/equipo",
                    "Vendedores, ventas por persona y salarios");
    rows << row(icons::person, Tint::Blue, "Mis clientes y proveedores", "/mas/grupo/clientes",
                "Clientes, fiados y a quién le compras")
         << row(icons::payments, Tint::Violet, "Dinero y caja", "/mas/grupo/dinero",
                "Turno, ventas sin enviar y monedas")
         << row(icons::summary, Tint::Violet, "Reportes y exportar", "/mas/grupo/reportes",
                "Saca tus datos y el informe de inventario");
    return rows;
}

} // namespace verallo
