/*
 * Turns an error's text into one Spanish sentence for the user and works out how long a message
 * stays on screen. An exception is first reduced to text by errorSearchText; friendlyError then
 * walks a constant table from the top and takes the first row whose code occurs in that text, so
 * row order decides between overlapping codes. Text without a known code gets a general sentence
 * that ends in the support address. The below-cost check looks for its code directly, apart from
 * the table, and the timing functions depend only on the message's length and error flag.
 */
#include "app/errors/friendly_error.h"

#include "core/config/env.h"
#include "core/errors.h"

#include <algorithm>
#include <array>

namespace verallo {

namespace {

// Both pointers refer to string literals, which lets the whole table be constexpr; a sentence
// becomes a QString only when its row matches.
struct FriendlyRow {
    // Looked for as a substring, not compared for equality, so a code is found inside a longer
    // error text. It must not be empty: an empty string is contained in every text, and its row
    // would hide all rows below it.
    const char* code;
    // UTF-8. Either a complete sentence or, with endsWithSupportEmail set, a lead that stops just
    // before the address, such as "Escríbenos a".
    const char* text;
    // Rows that leave this out get false, and their text is shown as it stands.
    bool endsWithSupportEmail = false;
};

// Matching order matters where one code lies inside another: the longer one must come first
// ("INVALID_PRICE_TIERS" before "INVALID_PRICE", the general "NOT_FOUND" last of all).
constexpr std::array<FriendlyRow, 73> kRows{{
    {"INSUFFICIENT_STOCK", "No te queda suficiente de ese producto. Baja la cantidad o recibe mercancía."},
    {"PRICE_CHANGED", "El precio cambió. Mira el carrito y vuelve a intentar."},
    {"BELOW_COST", "El precio queda por debajo del costo. Confírmalo para guardarlo igualmente."},
    {"COST_REQUIRED", "Indica el costo del producto para poder registrar su stock inicial."},
    {"PRODUCT_INACTIVE", "Hay un producto apagado en el carrito. Quítalo y sigue."},
    {"PRODUCT_NOT_FOUND", "No encontré ese producto."},
    {"INVALID_QUANTITY", "Esa cantidad no sirve. Escribe un número mayor que cero."},
    {"INVALID_PRICE_TIERS", "Los precios por cantidad no sirven. La cantidad debe subir y el precio bajar en "
                            "cada escalón, siempre por debajo del precio normal."},
    {"INVALID_PRICE", "Un precio o costo no sirve. Revisa que sea un número."},
    {"SHIFT_REQUIRED", "Primero abre tu turno: ve a Más → Turno y caja."},
    {"INVALID_PAYMENT_METHOD", "Esa forma de pago no sirve. Elige otra."},
    {"TOO_MANY_ITEMS", "Son demasiados productos a la vez (máximo 200). Haz la venta en dos partes."},
    {"INVALID_DISCOUNT", "Ese descuento no sirve. Revisa el número."},
    {"DISCOUNT_NOT_ALLOWED", "No tienes permiso para dar descuentos. Pídeselo al dueño."},
    {"PLATFORM_ADMIN_REQUIRED", "Esto solo lo puede hacer el equipo de Verallo."},
    {"ADMIN_REQUIRED", "Esto solo lo puede hacer el dueño o administrador."},
    {"NOT_A_MEMBER", "Tu cuenta no pertenece a este negocio."},
    {"NOT_AUTHENTICATED", "Tu sesión se cerró. Entra otra vez con tu correo."},
    {"NOTES_REQUIRED", "Escribe una nota antes de seguir."},
    {"USER_NOT_FOUND", "No hay ninguna cuenta con ese correo. La persona debe crear su cuenta primero."},
    {"CANNOT_CHANGE_SELF", "No puedes cambiar tu propio acceso."},
    {"ORDER_NOT_PENDING", "Ese pedido ya se atendió."},
    {"INVALID_SLUG", "El nombre del enlace no sirve. Usa solo letras y números, sin espacios."},
    {"CATALOG_SLUG_TAKEN", "Otro negocio ya usa ese nombre de enlace. Prueba con otro."},
    {"PROHIBITED_PRODUCT",
     "Este texto menciona algo que Verallo no permite vender (drogas, armas o similares). Si es un error, "
     "escríbenos a",
     true},
    {"CATALOG_BLOCKED", "Tu catálogo está oculto por una revisión. Escríbenos a", true},
    {"ACCOUNT_SUSPENDED", "Esta cuenta está suspendida. Escríbenos a", true},
    {"RATE_REQUIRED", "Falta el precio del dólar. Escríbelo en Más → Monedas y pagos."},
    {"INVALID_COLOR", "Ese color no sirve. Elige otro."},
    {"INVALID_IMAGE_URL", "Esa imagen no sirve. Prueba con otra foto."},
    {"TOO_MANY_BANNERS", "Solo puedes poner 3 imágenes de portada."},
    {"TEXT_TOO_LONG", "El texto es muy largo. Acórtalo un poco."},
    {"CANNOT_SUSPEND_SELF", "No puedes pausar tu propia cuenta."},
    {"INVALID_EXCHANGE_RATE", "El precio del dólar cambió o no sirve. Actualízalo y vuelve a intentar."},
    {"SALE_NOT_COMPLETED", "Esa venta ya estaba anulada."},
    {"INVALID_PERIOD", "Esas fechas no sirven. Elige otras."},
    {"RATE_LIMIT", "Lo intentaste muchas veces seguidas. Espera un momento."},
    {"INVALID_REASON", "Ese motivo no sirve. Elige uno de la lista."},
    {"BASE_CURRENCY_LOCKED", "La moneda principal ya no se puede cambiar porque hay ventas o productos."},
    {"RATE_JUMP", "El precio del dólar cambió demasiado y no se guardó. Revisa que esté bien escrito."},
    {"TOO_MANY_INVITES", "Hay demasiadas invitaciones abiertas. Cancela alguna y prueba de nuevo."},
    {"INVITE_INVALID", "Esa invitación ya no sirve (venció o ya se usó). Pide una nueva."},
    {"INVALID_AMOUNT", "Esa cantidad de dinero no sirve. Escribe un número."},
    {"INVALID_KIND", "Ese tipo de movimiento no sirve."},
    {"SELLER_WITHDRAW_DISABLED", "El dueño no permite sacar dinero de la caja. Pídele que lo active."},
    {"SHIFT_CLOSED", "Ese turno ya está cerrado. Abre uno nuevo para anotar movimientos."},
    {"SUPPLIER_NOT_FOUND", "No encuentro a ese proveedor en tu negocio."},
    {"RATE_MISSING", "Falta el precio del dólar. Escríbelo en Más → Monedas y pagos."},
    {"INVALID_FREQUENCY", "Elige cada cuánto le pagas: semanal, quincenal o mensual."},
    {"INVALID_DATE", "Esa fecha no sirve. Elige otra dentro del próximo año."},
    {"INVALID_NOTE", "La nota es muy larga."},
    {"SALARY_NOT_SET", "Primero ponle un salario fijo con el lápiz."},
    {"UNDO_EXPIRED", "Ya pasó el tiempo para deshacer. Pídele al administrador que anule la venta."},
    {"NOT_YOUR_SALE", "Solo puedes deshacer tus propias ventas."},
    {"INVALID_COST_METHOD", "Elige Promedio o Último precio pagado."},
    {"INVALID_CATEGORY", "Esa categoría no sirve. Elige una de la lista."},
    {"INVALID_CURRENCY", "Esa moneda no sirve. Usa CUP, USD o EUR."},
    {"CUSTOMER_NOT_FOUND", "No encuentro a ese cliente en tu negocio."},
    {"RENAME_LIMIT", "Ya cambiaste el nombre 2 veces este mes. Podrás cambiarlo otra vez más adelante."},
    {"INVALID_BIRTHDAY", "Esa fecha de cumpleaños no sirve. Elige otra."},
    {"INVALID_LOCATION", "Elige la provincia y el municipio de tu negocio."},
    {"INVALID_NAME", "Escribe un nombre de al menos 2 letras."},
    {"UNCOLLECT_EXPIRED", "Ya pasó el tiempo para deshacer el cobro. Pídele al administrador que lo revise."},
    {"NOT_YOUR_COLLECTION", "Solo puede deshacer el cobro quien lo hizo o el administrador."},
    {"NOT_COLLECTED", "Esa venta se pagó al vender; no hay cobro que deshacer."},
    {"OUT_OF_STOCK", "Ese producto está agotado."},
    {"PRINTER_BT_PERMISSION", "Falta el permiso de Bluetooth. Acéptalo para usar la impresora de tickets."},
    {"PRINTER_BT_OFF", "El Bluetooth está apagado. Enciéndelo y vuelve a imprimir."},
    {"PRINTER_NOT_CONNECTED",
     "No pude conectar con la impresora. Revisa que esté encendida, cerca y emparejada."},
    {"PRINTER_WRITE", "La impresora no recibió el ticket. Revisa el papel y vuelve a intentar."},
    {"PRINTER_INTEGRATED", "La impresora del terminal no respondió. Revisa el papel o usa otra impresora."},
    {"PRINTER_FAILED", "No se pudo imprimir. La venta está guardada; puedes compartir el comprobante."},
    {"NOT_FOUND", "No lo encontré."},
}};

// The lead must come without a trailing space or full stop, since both are added here: "Escríbenos
// a" becomes the lead, one space, the configured address and a full stop.
QString withSupportEmail(const QString& lead) {
    return lead + QLatin1Char(' ') + Env::supportEmail() + QLatin1Char('.');
}

} // namespace

// A text with INVALID_PRICE_TIERS also contains INVALID_PRICE, and gets the sentence on quantity
// prices because that row stands higher. When a text carries two unrelated codes the higher row
// wins too, wherever the codes stand in the text.
QString friendlyError(const QString& errorText) {
    // The array size has to equal the number of rows written. A larger size would append rows with
    // a null code, which match every text and give an empty sentence in place of the general one
    // below.
    for (const auto& row : kRows) {
        if (!errorText.contains(QLatin1String(row.code), Qt::CaseSensitive))
            continue;
        // The sentences hold accents and signs such as "→", so they must be read as UTF-8; the
        // codes are plain ASCII, for which the Latin-1 view above is enough.
        const auto text = QString::fromUtf8(row.text);
        return row.endsWithSupportEmail ? withSupportEmail(text) : text;
    }
    // Also reached for an empty error text, which contains none of the codes.
    return withSupportEmail(QStringLiteral(
        "No se pudo. Revisa que tengas internet y vuelve a intentar. Si sigue igual, escríbenos a"));
}

QString friendlyError(const std::exception_ptr& error) {
    return friendlyError(errorSearchText(error));
}

// Looks for the code itself, so rewording the table's sentence changes nothing here. It is true
// even when the text also carries a code from a higher row, such as PRICE_CHANGED, whose sentence
// friendlyError would then give.
bool isBelowCost(const QString& errorText) {
    return errorText.contains(QLatin1String("BELOW_COST"), Qt::CaseSensitive);
}

// Searches the same text as friendlyError does, so both judge one exception by the same words.
bool isBelowCost(const std::exception_ptr& error) {
    return isBelowCost(errorSearchText(error));
}

// The division drops the remainder: 39 characters give 4 s, 100 give 4 + 2 = 6 s, and from 240 on
// the limit of 10 s holds.
std::chrono::seconds messageDisplayTime(const QString& text) {
    // The type is named because size() is a qsizetype and 10 an int, from which std::min could not
    // deduce one common type.
    return std::chrono::seconds(std::min<qsizetype>(4 + text.size() / 40, 10));
}

// An empty result means no timer at all, which is different from a duration of zero.
std::optional<std::chrono::milliseconds> messageAutoCloseAfter(const QString& text, bool error) {
    if (error)
        return std::nullopt;
    // Whole seconds convert to milliseconds without loss, so no cast is needed.
    return messageDisplayTime(text);
}

} // namespace verallo
