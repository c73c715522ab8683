/*
 * Turns a fixed table of hub screens and settings sections into entries and filters them by the
 * typed words and the user's role. The table rows become MoreEntry objects once, on first use, and
 * later searches walk that one shared list in table order. hubSearch combines the two searches: it
 * asks searchMore for what the user may open and then, for anyone who is not an administrator,
 * asks adminOnlyMatches for what to name as out of reach. Both fold the query the same way and
 * stop on a blank one before any entry is compared.
 */
#include "features/more/data/more_search.h"

#include "core/text/normalize.h"
#include "features/more/data/hub_icons.h"

namespace verallo {

namespace icons = hub_icons;

namespace {

// Who may see an entry.
enum class Seen { Everyone, Admin, Seller, Platform, AdminAndReceivers };

// One line of the table as plain character pointers, filled by position. Five of the eight members
// are strings of the same type, so two of them swapped would still compile and only show up as a
// wrong text or a route that opens nothing useful. The section stands before the audience and the
// subtitle after it, whereas MoreEntry has the subtitle first.
struct Row {
    VrIcon icon;
    Tint tint;
    const char* title;
    const char* route;
    const char* section;
    Seen seen;
    const char* subtitle;
    const char* keywords;
};

// Assigns each field by name, which absorbs the different member order of Row and MoreEntry. The
// texts are decoded as UTF-8 because the table holds accented Spanish literals, and the single
// audience value is spread over four flags that visibleTo reads.
MoreEntry entryOf(const Row& row) {
    MoreEntry entry;
    entry.icon = row.icon;
    entry.tint = row.tint;
    entry.title = QString::fromUtf8(row.title);
    entry.route = QString::fromUtf8(row.route);
    entry.subtitle = QString::fromUtf8(row.subtitle);
    entry.section = QString::fromUtf8(row.section);
    entry.keywords = QString::fromUtf8(row.keywords);
    // AdminAndReceivers sets this flag as well as alsoForReceivers, so "Recibir mercancía" is an
    // administrator's entry first and adminOnlyMatches can find it. The other audiences set at
    // most one flag, and Everyone sets none.
    entry.adminOnly = row.seen == Seen::Admin || row.seen == Seen::AdminAndReceivers;
    entry.sellerOnly = row.seen == Seen::Seller;
    entry.platformOnly = row.seen == Seen::Platform;
    entry.alsoForReceivers = row.seen == Seen::AdminAndReceivers;
    return entry;
}

// Short names keep the table rows narrow. Platform and AdminAndReceivers occur in one row each and
// are written out there.
constexpr Seen all = Seen::Everyone;
constexpr Seen admin = Seen::Admin;
constexpr Seen seller = Seen::Seller;

// clang-format off
const Row kRows[] = {
    {VrIcons::help, Tint::Orange, "Ayuda", "/mas/ayuda", "Configuración · Ayuda y soporte", all,
     "Busca cómo hacer algo, mira qué hacer paso a paso o ve el tutorial",
     "ayuda dudas no entiendo como se hace tutorial pasos soporte problema tengo un problema aqui que quieres "
     "hacer guia no se que hacer como empiezo primeros pasos recorrido introduccion aprender como se usa "
     "bienvenida"},
    {icons::bell, Tint::Orange, "Avisos", "/mas/avisos", "Mi negocio", all,
     "La campana: pedidos, productos que se acaban, fiados y más",
     "campana notificaciones avisos alertas novedades pendientes sin leer mensajes"},
    {icons::bell, Tint::Purple, "Avisos: qué te notifica el teléfono", "/mas/ajustes/avisos",
     "Configuración · Avisos y sonido", all, "Elige qué avisos suenan y las horas de silencio",
     "notificaciones avisos silencio no molestar noche horas de silencio alertas stock pedidos tasa campana "
     "apagar"},
    {icons::saved, Tint::Orange, "Tus datos están guardados", "/mas/sincronizacion", "Dinero y caja", all,
     "Qué falta por enviar y cuándo se guardó todo por última vez",
     "datos guardados copia respaldo nube sin internet offline perdi ventas pendientes enviar"},
    {icons::bolt, Tint::Orange, "Novedades", "/mas/novedades", "Configuración · Ayuda y soporte", all,
     "Lo nuevo de la app y dónde encontrarlo", "nuevo nuevas cambios actualizacion version que hay de nuevo"},
    {icons::chart, Tint::Violet, "Mis números", "/mas/mis-numeros", "Mi negocio", all,
     "Cómo vas hoy, cuánto vendes, cuánto ganas y qué producto rinde más",
     "reportes informes resumen estadisticas ganancias ventas numeros cuentas como voy cuanto gane"},
    {icons::today, Tint::Orange, "Tu día", "/mas/mis-numeros?tab=hoy", "Mis números · Hoy", admin,
     "Cómo va tu negocio hoy y qué te conviene hacer", "hoy resumen del dia como voy consejos pendientes"},
    {icons::advice, Tint::Orange, "Asistente del negocio", "/mas/asistente", "Mi negocio · Más opciones", admin,
     "Te dice qué reponer, a quién cobrar y cuándo vendes más",
     "consejos reponer que comprar horas fuertes cuando vendo mas inteligente"},
    {icons::till, Tint::Blue, "Turno y caja", "/mas/turno", "Dinero y caja", all,
     "Abre tu turno al empezar y cuenta el dinero al terminar",
     "cerrar caja cuadre cuadrar abrir caja empezar turno terminar turno fondo dinero de la caja retiro salida "
     "de caja efectivo cuenta final"},
    {icons::credit, Tint::Blue, "Por cobrar", "/mas/por-cobrar", "Mis clientes", all,
     "Fiado: lo que tus clientes te deben",
     "fiado fiar deudas deuda me deben cobrar credito pendiente abono quien me debe"},
    {icons::person, Tint::Blue, "Clientes", "/mas/clientes", "Mis clientes", all, "Las personas que te compran",
     "quien me debe libreta telefono contactos compradores agenda"},
    {icons::receipt, Tint::Blue, "Historial de ventas", "/mas/historial", "Reportes y exportar", all,
     "Todas tus ventas, con recibo",
     "ventas pasadas recibo ticket factura devolucion anular devolver buscar venta"},
    {icons::orders, Tint::Blue, "Pedidos del catálogo", "/mas/pedidos", "Mi negocio", admin,
     "Pedidos de tus clientes por WhatsApp", "pedidos encargos whatsapp tienda online catalogo reservas"},
    {icons::offline, Tint::Blue, "Ventas sin enviar", "/mas/sincronizacion", "Dinero y caja", all,
     "Sin internet la app guarda tus ventas y las envía sola",
     "sin internet offline sincronizar sincronizacion pendientes no se envio subir datos conexion"},
    {icons::delivery, Tint::Green, "Recibir mercancía", "/inventario/recibir", "Mi negocio",
     Seen::AdminAndReceivers, "Anota lo que te llega: cuánto, a qué costo y a qué precio",
     "entrada compre compra llego mercancia abastecer surtir reponer comprar"},
    {icons::supplier, Tint::Green, "Proveedores", "/mas/proveedores", "Mis clientes y proveedores · Más opciones",
     admin, "A quién le compras y cuánto le debes",
     "compras a quien compro suplidor deuda con proveedor distribuidor"},
    {icons::count, Tint::Green, "Conteo físico", "/inventario/conteo", "Mi negocio · Más opciones", admin,
     "Cuenta lo que hay en el estante y compáralo con la app",
     "inventario contar faltante sobrante auditar revisar existencias estante"},
    {icons::waste, Tint::Green, "Productos perdidos o vencidos", "/mas/mermas", "Mi negocio · Más opciones",
     admin, "Lo que se vence, se rompe o se pierde",
     "mermas perdida vencido vencimiento roto se daño danado robo desperdicio"},
    {icons::trend, Tint::Green, "Qué precios subir si sube el dólar", "/mas/precios",
     "Mi negocio · Más opciones", admin, "Te dice qué precios conviene subir",
     "proteccion de precios subir precios dolar tasa ganancia costo inflacion actualizar precios"},
    {icons::cost, Tint::Green, "Cómo se calcula tu costo", "/mas/costo", "Mi negocio · Más opciones", admin,
     "Promedio de tus compras o último precio pagado",
     "costo promedio precio de compra ultimo precio cuanto me cuesta"},
    {icons::summary, Tint::Green, "Informe diario de inventario (IPV)", "/mas/ipv",
     "Reportes y exportar · Más opciones", admin, "Lo que había, entró, se vendió y quedó cada día",
     "ipv informe reporte diario inventario diario existencia entradas ventas"},
    {icons::pie, Tint::Violet, "Gastos y ganancias", "/mas/mis-numeros?tab=ganancias", "Mis números · Ganancias",
     admin, "Anota lo que gastas y mira cuánto ganas",
     "ganancia cuanto gane gastos utilidad alquiler transporte salidas de dinero"},
    {icons::summary, Tint::Violet, "Resumen del mes", "/mas/mis-numeros?tab=mes", "Mis números · Mes", admin,
     "Lo que entró y lo que gastaste en el mes", "declaracion onat impuestos cierre de mes mensual ingresos"},
    {icons::chart, Tint::Violet, "Estadísticas", "/mas/mis-numeros?tab=ventas", "Mis números · Ventas", all,
     "Cuánto vendes por semana, mes y año", "ventas grafico graficos semana mes ano mas vendido cuanto vendo"},
    {icons::tag, Tint::Violet, "Estadísticas por producto", "/mas/mis-numeros?tab=productos",
     "Mis números · Productos", admin, "Cuánto vende y gana cada producto",
     "producto mas vendido que se vende mas ganancia por producto ranking"},
    {icons::payments, Tint::Violet, "Monedas y pagos", "/mas/monedas", "Dinero y caja · Más opciones", admin,
     "Con qué formas de pago cobras y a cuánto está el dólar",
     "dolar euro cup mlc transferencia zelle metodos de pago formas de pago efectivo tarjeta tasa"},
    {icons::exchange, Tint::Violet, "Tasa de cambio", "/mas/tasa", "Dinero y caja", seller,
     "A cuántos pesos está el dólar hoy", "dolar euro eltoque cambio cuanto esta el dolar"},
    {icons::download, Tint::Violet, "Exportar datos", "/mas/exportar", "Reportes y exportar", all,
     "Saca tus datos en Excel, CSV o PDF",
     "excel csv pdf copia de seguridad respaldo guardar datos descargar sacar reporte"},
    {icons::personAdd, Tint::Teal, "Usuarios e invitaciones", "/mas/usuarios", "Mi equipo", admin,
     "Invita vendedores con un código QR o pausa a alguien",
     "vendedor empleado qr invitar trabajador acceso permisos pausar quitar acceso"},
    {icons::trophy, Tint::Teal, "Ventas por vendedor", "/mas/vendedores", "Mi equipo", admin,
     "Cuánto vendió cada persona", "quien vendio ranking rendimiento empleados"},
    {icons::savings, Tint::Teal, "Salario y comisiones", "/mas/comisiones", "Mi equipo", admin,
     "Cuánto le toca cobrar a cada vendedor",
     "salario y comisiones pago a empleados sueldo salario porcentaje paga trabajadores"},
    {icons::warning, Tint::Teal, "Alertas del equipo", "/mas/alertas", "Mi equipo · Más opciones", admin,
     "Avisos de cosas raras para revisar con calma",
     "fraude descuentos raros faltantes anulaciones sospechoso robo"},
    {icons::store, Tint::Purple, "Catálogo en línea", "/mas/catalogo", "Mi negocio", admin,
     "Tus productos con foto y precio en un enlace para tus clientes",
     "tienda online whatsapp pedidos enlace link compartir fotos vender por internet"},
    {icons::brush, Tint::Purple, "Personalizar mi catálogo", "/mas/catalogo/personalizar", "Mi negocio", admin,
     "Colores, letra, horario, destacados y mensaje de WhatsApp de tu catálogo",
     "diseno estilo colores paleta tema oscuro letra horario abierto ahora eslogan anuncio portada logo "
     "destacados etiquetas oferta nuevo redes instagram mensaje whatsapp"},
    {icons::brush, Tint::Purple, "Personalizar negocio", "/mas/personalizar", "Mi negocio · Más opciones", admin,
     "Logo, portada, colores y promociones",
     "logo nombre del negocio colores portada marca promociones oferta"},
    {icons::sound, Tint::Purple, "Sonido y vibración", "/mas/ajustes/avisos", "Configuración · Avisos y sonido",
     all, "Activa o apaga la vibración y los sonidos al pulsar",
     "vibrar vibracion sonido sonidos clic ruido silencio silenciar haptico tono"},
    {VrIcons::settings, Tint::Purple, "Configuración", "/mas/configuracion", "Configuración (la tuerca de arriba)",
     all, "Tu cuenta, apariencia, actualizaciones y soporte",
     "ajustes tuerca opciones tema oscuro modo noche cerrar sesion salir cuenta contrasena actualizar app "
     "soporte apariencia"},
    {icons::night, Tint::Purple, "Apariencia: día, noche o automático", "/mas/ajustes/apariencia",
     "Configuración · Apariencia y letra", all, "Cambia entre tema claro y oscuro",
     "tema oscuro claro noche dia modo oscuro automatico pantalla"},
    {icons::touch, Tint::Purple, "Modo sencillo", "/mas/ajustes/apariencia", "Configuración · Apariencia y letra",
     all, "Muestra solo lo de todos los días, con botones grandes",
     "basico simple facil sencillo completo todas las funciones como ves la app"},
    {icons::signOut, Tint::Purple, "Cerrar sesión", "/mas/configuracion", "Configuración · Cerrar sesión", all,
     "Salir de tu cuenta en este teléfono", "salir cerrar sesion desconectar cuenta"},
    {icons::update, Tint::Purple, "Buscar actualizaciones", "/mas/ajustes/soporte",
     "Configuración · Ayuda y soporte", all, "Instala la última versión de la app",
     "actualizar actualizacion version nueva apk"},
    {icons::lock, Tint::Purple, "Privacidad y términos", "/mas/legal",
     "Configuración · Privacidad y cuenta en riesgo", all, "Política de privacidad y condiciones de uso",
     "privacidad terminos condiciones legal datos politica cerrar negocio zona de riesgo cuenta en riesgo "
     "borrar negocio"},
    {icons::share, Tint::Purple, "Compartir productos", "/mas/ajustes/privacidad",
     "Configuración · Privacidad y cuenta en riesgo", admin,
     "Ayuda a otros negocios: solo comparte el nombre y el código de barras de productos nuevos, nunca precios",
     "compartir productos ayudar a otros negocios codigo de barras privacidad datos"},
    {icons::pie, Tint::Purple, "Compartir estadísticas anónimas", "/mas/ajustes/privacidad",
     "Configuración · Privacidad y cuenta en riesgo", all,
     "Solo contamos que abres la app; no vemos tus ventas ni tus clientes",
     "estadisticas anonimas privacidad datos analiticas compartir uso"},
    {icons::remove, Tint::Purple, "Cerrar negocio", "/mas/ajustes/privacidad",
     "Configuración · Privacidad y cuenta en riesgo", admin, "Borra el negocio si ya no lo vas a usar",
     "cerrar negocio borrar negocio eliminar negocio zona de riesgo cuenta en riesgo"},
    {VrIcons::print, Tint::Purple, "Impresora", "/mas/impresora", "Configuración · Impresión y tickets", all,
     "Imprime el comprobante en una impresora de tickets o del sistema",
     "imprimir impresion ticket tickets impresora bluetooth termica comprobante recibo factura papel 58 80 pdf"},
    {VrIcons::visibility, Tint::Purple, "Letra y contraste", "/mas/letra", "Configuración · Apariencia y letra",
     all, "Tamaño de letra y alto contraste", "letra grande ver mejor contraste vista tamano texto fuente leer"},
    {icons::inventory, Tint::Green, "Inventario", "/inventario", "Mi negocio", all,
     "Cuánto tienes de cada producto",
     "existencias stock bodega almacen cuanto queda cuanto hay productos agotados"},
    {icons::savings, Tint::Teal, "Mi salario", "/mas/mi-salario", "Dinero y caja", seller,
     "Cuánto te toca cobrar", "sueldo pago comision cuanto gane ganancia mia mi pago cobrar salario"},
    {icons::tune, Tint::Orange, "Configura tu negocio", "/configuracion-inicial", "Configuración · Ayuda y soporte",
     all, "Catálogo, costo, categoría y más, paso a paso",
     "configura tu negocio configurar catalogo costo categoria cumpleanos avisos inicio empezar"},
    {icons::flag, Tint::Orange, "Asistente de primer uso", "/asistente-inicial", "Configuración · Ayuda y soporte",
     admin, "Deja tu negocio listo paso a paso",
     "configurar inicio empezar asistente primer uso preparar negocio"},
    {icons::person, Tint::Purple, "Mi cuenta", "/mas/cuenta", "Configuración · Cuenta", all,
     "Correo, exportar mis datos, eliminar cuenta",
     "perfil correo email eliminar cuenta borrar cuenta cerrar sesion salir datos personales"},
    {icons::cake, Tint::Purple, "Avisos y cumpleaños", "/mas/cuenta", "Configuración · Cuenta", all,
     "Avisos por correo, avisos en el teléfono y tu cumpleaños",
     "avisos correos notificaciones promociones cumpleanos fecha de nacimiento perfil darme de baja"},
    {icons::feedback, Tint::Purple, "Enviar comentarios", "/mas/comentarios", "Configuración · Ayuda y soporte",
     all, "Cuéntanos una idea o un error",
     "sugerencia opinion queja error reportar fallo idea comentario feedback"},
    {icons::platform, Tint::Blue, "Panel de plataforma", "/mas/plataforma", "Quendal", Seen::Platform,
     "Cuentas, negocios, denuncias y actividad", "plataforma administrador cuentas negocios denuncias actividad"},
};
// clang-format on

QList<MoreEntry> makeEntries() {
    // Keeps the order of the table, which is also the order of the search results, since the
    // searches only leave entries out and never sort. Moving a row in the table therefore moves it
    // on screen.
    QList<MoreEntry> entries;
    for (const Row& row : kRows)
        entries << entryOf(row);
    return entries;
}

// The query as every entry compares it; empty for a blank one.
QString foldedQuery(const QString& query) {
    // Trimming comes first so that a query of blanks alone ends up empty and the callers' isEmpty
    // test catches it. Repeated spaces between words are left to the split in MoreEntry::matches.
    return normalizeText(query.trimmed());
}

// The first flag that applies decides, so the order of the tests is part of the rule. The two
// administrator roles are independent: a platform administrator without the business role is
// treated like a seller for entries that are not platform ones.
bool visibleTo(const MoreEntry& entry, bool isAdmin, bool isPlatformAdmin, bool canReceive) {
    // This test is final in both directions: being administrator of the business does not open a
    // platform entry, and a platform administrator needs no other role for it.
    if (entry.platformOnly)
        return isPlatformAdmin;
    // Has to come before the adminOnly test, because such an entry carries that flag too. For
    // "Recibir mercancía" a seller with canReceive true is accepted here. With canReceive false
    // the entry falls through to the next test, which refuses the seller but still accepts an
    // administrator.
    if (entry.alsoForReceivers && canReceive)
        return true;
    if (entry.adminOnly)
        return isAdmin;
    // Seller entries are hidden from administrators, not merely added for sellers: "Mi salario"
    // and "Tasa de cambio" never appear in an administrator's results.
    if (entry.sellerOnly)
        return !isAdmin;
    return true;
}

} // namespace

// Each piece is looked up on its own as a substring, so word order is free, the pieces may come
// from different fields, and part of a word is enough. The query "fiad cobrar" finds "Por cobrar"
// because its keywords contain both "fiado" and "cobrar". One piece that is found nowhere rejects
// the entry.
bool MoreEntry::matches(const QString& foldedQuery) const {
    // Query and text have to go through the same normalizeText, or a difference it removes would
    // count as a mismatch. The spaces between the fields keep the last word of one from running
    // into the first word of the next, where a piece could match across the seam. The text is
    // joined and folded again on each call.
    const QString text = normalizeText(title + QLatin1Char(' ') + subtitle + QLatin1Char(' ') + section +
                                       QLatin1Char(' ') + keywords);
    // Skipping empty parts drops what doubled spaces leave behind. A query without any piece
    // passes the loop below and matches, which is why the searches return early on a blank one.
    const QStringList pieces = foldedQuery.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        if (!text.contains(piece))
            return false;
    return true;
}

// The reference stays valid for as long as the program runs, so callers can loop over the list
// without copying it. The entries are shared by the searches and must stay unchanged, which the
// const return type enforces.
const QList<MoreEntry>& moreEntries() {
    // Built on the first call, so the table is converted only when somebody needs it. The language
    // guarantees that this initialisation runs once even if several threads arrive together.
    static const QList<MoreEntry> entries = makeEntries();
    return entries;
}

// Role and text must both fit. For "salario" a seller gets "Mi salario" and an administrator gets
// "Salario y comisiones": both entries contain the word, and visibleTo lets one of them through
// for each role.
QList<MoreEntry> searchMore(const QString& query, bool isAdmin, bool isPlatformAdmin, bool canReceive) {
    const QString q = foldedQuery(query);
    QList<MoreEntry> found;
    // Without this return a blank query would list every entry the user may see, because matches
    // accepts an entry when there are no pieces to look for.
    if (q.isEmpty())
        return found;
    // The role is checked before the text, so entries the user may not see are not folded at all.
    // Entries that lead to the same route are not merged: "offline" finds both "Tus datos están
    // guardados" and "Ventas sin enviar", which open the same location.
    for (const MoreEntry& entry : moreEntries())
        if (visibleTo(entry, isAdmin, isPlatformAdmin, canReceive) && entry.matches(q))
            found << entry;
    return found;
}

// Takes no role, so the answer is the same whoever asks. Taking out what the user can already open
// is left to hubSearch.
QList<MoreEntry> adminOnlyMatches(const QString& query) {
    const QString q = foldedQuery(query);
    QList<MoreEntry> found;
    if (q.isEmpty())
        return found;
    // Entries that are also for receivers pass this filter, since they carry adminOnly as well.
    for (const MoreEntry& entry : moreEntries())
        if (entry.adminOnly && !entry.platformOnly && entry.matches(q))
            found << entry;
    return found;
}

// Joins the hidden titles in list order into one sentence. For a seller who types "ranking" it
// reads "Solo el administrador del negocio ve: Estadísticas por producto, Ventas por vendedor." An
// empty return value is the sign that there is no line to show.
QString HubSearch::hint() const {
    if (hidden.isEmpty())
        return {};
    QStringList titles;
    for (const MoreEntry& entry : hidden)
        titles << entry.title;
    return QStringLiteral("Solo el administrador del negocio ve: ") + titles.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

// Every non-platform entry that matches ends up in results, in hidden, or in neither when it is a
// seller entry and the user is an administrator. No entry is in both lists.
HubSearch hubSearch(const QString& query, bool isAdmin, bool canReceive) {
    HubSearch search;
    // Platform visibility is fixed to false, and adminOnlyMatches leaves platform entries out too,
    // so neither list can name one, even when the user is a platform administrator.
    search.results = searchMore(query, isAdmin, false, canReceive);
    // An administrator already passes visibleTo for the entries adminOnlyMatches could return, so
    // nothing would be left to hide and the second pass is skipped.
    if (isAdmin)
        return search;
    // The contains test, which compares all fields, matters for sellers who can receive goods. For
    // "mercancia" with canReceive true, "Recibir mercancía" is already among the results, and
    // without the test the hint would also claim that only the administrator sees it.
    for (const MoreEntry& entry : adminOnlyMatches(query))
        if (!search.results.contains(entry))
            search.hidden << entry;
    return search;
}

} // namespace verallo
