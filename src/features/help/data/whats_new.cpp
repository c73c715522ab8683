/*
 * Keeps the release notes in a built-in table and works out which versions to show: those a user
 * hasn't seen yet, or all up to the running one. Both lists compare versions by number through
 * isNewerVersion and return version names, which whatsNewItems turns into notes. The version last
 * seen is stored in the database under a key per user. pendingVersions takes that version as an
 * argument and markWhatsNewSeen writes the running one, after which nothing is pending until a
 * newer listed version runs.
 */
#include "features/help/data/whats_new.h"

#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/help/help_keys.h"

#include <QRegularExpression>

#include <algorithm>

namespace verallo {

namespace {

// Decodes the literals as UTF-8, which the accents, arrows and «» in the notes need; read as
// Latin-1 they would come out garbled.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

WhatsNewItem item(char32_t icon, ThemeColor::Role tint, const char* title, const char* body,
                  const char* where, const char* route, bool adminOnly = false) {
    // The values are matched by position, and four texts stand in a row: title, body, where,
    // route. Swapping two of them would still compile and show the wrong text or lead to the wrong
    // place.
    return WhatsNewItem{VrIcon{icon}, tint, s(title), s(body), s(where), s(route), adminOnly};
}

// These are roles of the theme, not fixed colours, so the table can be built once and still follow
// whichever palette the role is later applied to.
constexpr auto accent = &AppColors::accent;
constexpr auto green = &AppColors::success;
constexpr auto amber = &AppColors::warning;
constexpr auto violet = &AppColors::accent2;

// The entries stand newest first, but the version lists don't depend on that because they sort.
// Each version must appear once: whatsNewItems stops at the first match, so the notes of a second
// entry would never be found, while the lists would name the version twice.
QList<WhatsNewVersion> buildHistory() {
    return {
        {QStringLiteral("0.23.0"),
         {item(0xE086, accent, "Configura tu negocio",
               "Unas preguntas sencillas, una por pantalla: monedas que aceptas, catálogo, cómo calculas el "
               "costo "
               "y la categoría de tu negocio.",
               "Mi negocio → Configuración → Ayuda → Configura tu negocio", "/configuracion-inicial"),
          item(0xE01F, green, "WhatsApp de soporte",
               "¿Una duda? Escríbenos por WhatsApp desde Ayuda y soporte.",
               "Mi negocio → Configuración → Ayuda y soporte", "/mas/ajustes/soporte"),
          item(0xE086, violet, "Catálogo más bonito en PC",
               "Tu catálogo en línea ahora se ve mejor en computadora.", "Mi negocio → Catálogo en línea",
               "/mas/catalogo", true)}},
        {QStringLiteral("0.16.1"),
         {item(
             0xE048, accent, "Menú nuevo: Inicio, Vender, Productos, Mis ventas y Mi negocio",
             "«Más» ahora se llama «Mi negocio» y está ordenado por temas. «Mis ventas» te lleva directo al "
             "historial, y el Inventario está en Productos y en Mi negocio.",
             "Barra de abajo", "/mas")}},
        {QStringLiteral("0.16.0"),
         {item(0xE8AD, accent, "Imprimir comprobante",
               "Imprime el ticket en una impresora Bluetooth de 58 u 80 mm, por Wi-Fi o USB, o en la del "
               "terminal. Puede salir solo al cobrar.",
               "Configuración (la tuerca ⚙ de Inicio o Mi negocio) → Impresora", "/mas/impresora")}},
        {QStringLiteral("0.15.3"),
         {item(0xE070, amber, "Agotados no se venden",
               "Si un producto está agotado, ya no se puede agregar al carrito ni pedir desde el catálogo.",
               "Al vender", "/venta"),
          item(0xE057, violet, "Más seguridad",
               "Protecciones nuevas contra abusos y ataques, y tus datos mejor resguardados.",
               "Todo el sistema", "/mas")}},
        {QStringLiteral("0.15.2"),
         {item(0xE838, amber, "Favoritos al vender",
               "Mantén presionado un producto para ponerle estrella y que salga primero. Ordena por "
               "favoritos, "
               "más vendidos o A–Z.",
               "Al vender", "/venta"),
          item(0xE00F, accent, "Aviso de actualización",
               "Cuando salga una versión nueva te llega una notificación, aunque la app esté cerrada. Tócala "
               "para "
               "instalarla.",
               "Configuración (la tuerca ⚙ de Inicio o Mi negocio)", "/configuracion")}},
        {QStringLiteral("0.15.1"),
         {item(0xE051, amber, "Caja rápida",
               "Tus productos más vendidos a un toque y un botón para repetir la última venta.", "Al vender",
               "/venta"),
          item(0xE050, amber, "Guía al vender",
               "La primera vez que vendes, unos globos te muestran dónde tocar.", "Al vender", "/venta"),
          item(
              0xE03D, green, "Meta del día",
              "En Inicio ves cuánto llevas hoy comparado con un mismo día normal de la semana, y los números "
              "traen su explicación.",
              "Inicio", "/inicio"),
          item(0xE262, violet, "Letra grande y alto contraste",
               "Elige Normal, Grande o Muy grande y activa más contraste para ver mejor.",
               "Configuración (la tuerca ⚙ de Inicio o Mi negocio) → Letra y contraste", "/mas/letra"),
          item(0xE022, green, "Tus datos están guardados",
               "Ves si todo está en la nube o cuántas ventas esperan internet, y un aviso cuando no hay "
               "conexión.",
               "Mi negocio", "/mas/sincronizacion"),
          item(0xE045, accent, "Tengo un problema aquí",
               "Un botón en Ayuda abre un correo a soporte con la versión y la pantalla ya escritas.",
               "Mi negocio → Ayuda", "/mas/ayuda")}},
        {QStringLiteral("0.15.0"),
         {item(0xE080, accent, "Modo sencillo",
               "Solo lo básico en pantalla: vender, productos, cuánto ganaste y ayuda. Puedes cambiar a modo "
               "completo cuando quieras.",
               "Mi negocio → arriba", "/mas"),
          item(0xE061, accent, "¿Qué quieres hacer?",
               "Elige lo que necesitas con frases normales («me llegó mercancía») y la app te lleva paso a "
               "paso.",
               "Inicio → ¿Qué quieres hacer?", "/mas/que-hacer"),
          item(0xE166, amber, "Deshacer una venta",
               "Si te equivocas al vender, toca DESHACER en los 10 segundos siguientes y todo vuelve al "
               "carrito.",
               "Al vender", "/venta"),
          item(0xE02F, green, "Vuelto al cobrar", "Escribe cuánto te dieron y la app te dice el vuelto.",
               "Al cobrar", "/venta"),
          item(
              0xE09A, green, "Mi salario",
              "Cada empleado ve cuándo le toca cobrar y su comisión. El dueño recibe un aviso el día de pago "
              "aunque la app esté cerrada.",
              "Mi negocio → Mi salario", "/mas/mi-salario")}},
        {QStringLiteral("0.12.0"),
         {item(0xE02E, green, "Precio y costo en USD o euros",
               "Al crear o editar un producto puedes fijar el precio de venta y el costo en CUP, USD o EUR. "
               "El "
               "precio en CUP se actualiza solo cuando cambia la tasa.",
               "Productos → editar un producto", "/productos", true),
          item(0xE05F, amber, "Salidas de caja",
               "Anota el efectivo que sacas o metes durante el turno (compras, pagos, cambio). El cuadre de "
               "caja "
               "ya lo cuenta.",
               "Mi negocio → Turno y caja", "/mas/turno"),
          item(0xE092, green, "Proveedores",
               "Guarda a quién le compras, cuánto le debes y pídele mercancía por WhatsApp con la lista de "
               "compra "
               "lista.",
               "Mi negocio → Proveedores", "/mas/proveedores", true),
          item(0xE05A, accent, "Ayuda: ¿dónde está…?",
               "Escribe lo que buscas (por ejemplo «cerrar caja») y la app te explica los pasos y te lleva "
               "hasta "
               "ahí.",
               "Mi negocio → Ayuda", "/mas/ayuda")}},
        {QStringLiteral("0.11.0"),
         {item(0xE091, violet, "Comisiones por vendedor",
               "Pon un porcentaje a cada vendedor y mira cuánto pagarle por semana o por mes.",
               "Mi negocio → Salario y comisiones", "/mas/comisiones", true),
          item(0xE08F, amber, "Alertas del equipo",
               "Señales amables cuando algo se sale de lo normal: descuentos, devoluciones o faltantes de "
               "caja.",
               "Mi negocio → Alertas del equipo", "/mas/alertas", true),
          item(0xE093, accent, "Clientes",
               "Libreta con quién te compra y quién te debe, con recordatorio de cobro por WhatsApp.",
               "Mi negocio → Clientes", "/mas/clientes"),
          item(0xE055, green, "Conteo físico",
               "Cuenta lo que hay en el almacén y la app te dice qué falta o sobra, en cantidad y en dinero.",
               "Mi negocio → Inventario → Conteo físico", "/inventario/conteo", true),
          item(0xF206, accent, "Escáner de código de barras",
               "Escanea con la cámara para vender, recibir mercancía o poner el código a un producto.",
               "Botón de cámara al vender", "/venta"),
          item(0xE088, violet, "Resumen del mes",
               "Ingresos, costos y resultado del mes listos para tu declaración, en PDF o Excel.",
               "Mi negocio → Resumen del mes", "/mas/resumen-mensual", true)}},
        {QStringLiteral("0.10.0"),
         {item(0xE050, amber, "Tu día", "Un semáforo con cómo va el negocio hoy y qué hacer ahora.",
               "Inicio, y Mi negocio → Tu día", "/mas/mi-dia", true),
          item(0xE090, green, "Protección de precios",
               "Cuando sube el dólar, te digo qué precios subir para no perder ganancia.",
               "Mi negocio → Protección de precios", "/mas/precios", true),
          item(0xE08D, amber, "Mermas",
               "Anota lo vencido, roto o perdido, con el motivo. El IPV ahora muestra la merma y el costo.",
               "Mi negocio → Mermas", "/mas/mermas", true),
          item(0xE01D, accent, "Estadísticas por producto", "Mira cada producto por día, semana, mes o año.",
               "Mi negocio → Estadísticas por producto", "/mas/productos-estadisticas", true)}},
    };
}

// Newest first.
QStringList sortedNewestFirst(QStringList versions) {
    // isNewerVersion works as the sort order because it is strict: two equal versions give false
    // both ways, as std::stable_sort requires. Versions that differ just in a suffix count as
    // equal and keep their table order.
    std::stable_sort(versions.begin(), versions.end(), isNewerVersion);
    return versions;
}

} // namespace

QString whatsNewCurrentVersion() {
    return Env::version();
}

const QList<WhatsNewVersion>& whatsNew() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QList<WhatsNewVersion> history = buildHistory();
    return history;
}

// Returns the notes for all roles, with adminOnly left for the caller to apply. All four notes of
// 0.10.0 are for administrators, so a version can end up empty once filtered.
QList<WhatsNewItem> whatsNewItems(const QString& version) {
    for (const auto& [listed, items] : whatsNew())
        if (listed == version)
            return items;
    return {};
}

// Splits at dots, plus signs, hyphens and blanks and keeps at most three numbers. \"0.15.3+42\"
// becomes 0, 15, 3, so the build number is dropped; \"0.16\" becomes just 0, 16, and
// isNewerVersion fills the gap.
QList<int> versionParts(const QString& version) {
    static const QRegularExpression separators(QStringLiteral("[.+\\- ]"));
    const QStringList pieces = version.split(separators);
    QList<int> parts;
    // The template argument is needed because 3 is an int and size() is a qsizetype, which
    // std::min can't deduce to one type.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, pieces.size()); ++i) {
        bool ok = false;
        const int value = pieces[i].toInt(&ok, 10);
        // A piece that is empty, not a plain number or too large for an int counts as 0 but keeps
        // its place, so the pieces after it don't shift: \"v1.2.3\" gives 0, 2, 3.
        parts << (ok ? value : 0);
    }
    return parts;
}

// Compares number by number, because text order would put \"0.9.0\" after \"0.10.0\"; here 9
// against 10 in the second place makes 0.10.0 the newer.
bool isNewerVersion(const QString& a, const QString& b) {
    const QList<int> left = versionParts(a);
    const QList<int> right = versionParts(b);
    for (qsizetype i = 0; i < 3; ++i) {
        // A missing place reads as 0, so \"0.16\" equals \"0.16.0\" and the loop can run over
        // three places whatever the lengths.
        const int x = left.value(i, 0);
        const int y = right.value(i, 0);
        // The first difference decides and later places no longer matter: 0.16.0 beats 0.15.3 at
        // 16 against 15.
        if (x != y)
            return x > y;
    }
    return false;
}

// Picks the versions above the one seen, up to and including the running one. With 0.15.3 seen and
// 0.16.1 running, the result is 0.16.1, 0.16.0; with the running version already seen it is empty.
QStringList pendingVersions(const std::optional<QString>& seen) {
    // A user with no stored version starts from an assumed one, so the notes up to that version
    // don't count as news.
    const QString since = seen.value_or(kWhatsNewAssumedSeen);
    const QString current = whatsNewCurrentVersion();
    QStringList versions;
    // The second test holds back notes already in the table for a version above the running one.
    for (const auto& [version, items] : whatsNew())
        if (isNewerVersion(version, since) && !isNewerVersion(version, current))
            versions << version;
    return sortedNewestFirst(versions);
}

// Unlike pendingVersions this has no lower bound, so it doesn't depend on what the user has seen.
QStringList historyVersions() {
    const QString current = whatsNewCurrentVersion();
    QStringList versions;
    for (const auto& [version, items] : whatsNew())
        if (!isNewerVersion(version, current))
            versions << version;
    return sortedNewestFirst(versions);
}

QString whatsNewSeenKey(const std::optional<QString>& userId) {
    // Without a user the key falls back to \"anon\", so everyone not signed in shares one mark,
    // separate from the mark of each account.
    return kv::whatsNewSeen(userId.value_or(QStringLiteral("anon"))).name();
}

QCoro::Task<> markWhatsNewSeen(ProviderContainer& container) {
    // The local shared pointer lives in the coroutine's frame and keeps the database alive while
    // the write is awaited.
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    // The user and the version are read before the coroutine can suspend, so a change of user
    // during the write doesn't move the mark to another key. The container isn't used after that
    // point.
    co_await db->setValue(whatsNewSeenKey(container.read(currentUserIdProvider)), whatsNewCurrentVersion());
}

} // namespace verallo
