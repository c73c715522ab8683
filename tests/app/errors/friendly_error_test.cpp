/*
 * Checks how errors become the Spanish sentences a user reads, and how long the message bar that
 * shows a sentence stays open. Most tests are tables: each row pairs an input with the exact
 * expected result, and a loop at the end runs the function under test over the rows. Inputs come
 * either as plain text or as a stored exception, because friendlyError accepts both. Whatever
 * matches no code must give the fallback sentence. The expected texts that carry the support
 * address are built from Env at run time, so a change of address needs no edit here.
 */
#include "app/errors/friendly_error.h"
#include "core/config/env.h"
#include "core/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace verallo;
using namespace std::chrono_literals;

namespace {

// Adds one space, the configured address and a full stop, so the lead must end on a word such as
// "a" without a trailing space or full stop. "Escríbenos a" becomes "Escríbenos a", the address,
// then ".". The lead is decoded as UTF-8 because the sentences carry accents.
QString withSupport(const char* lead) {
    return QString::fromUtf8(lead) + QLatin1Char(' ') + Env::supportEmail() + QLatin1Char('.');
}

// The sentence expected whenever no code is recognised. It repeats the wording on purpose instead
// of asking the code under test, so a changed wording makes the tests fail until this copy changes
// too.
QString fallback() {
    return withSupport(
        "No se pudo. Revisa que tengas internet y vuelve a intentar. Si sigue igual, escríbenos a");
}

// Stands in for an error that searches a narrower text than its text form, as the backend's errors do.
class NarrowSearchError : public VeralloError {
public:
    // The first argument is what toString gives, the second what searchText gives. Keeping them
    // apart lets a row put a code in just one of the two and show which one is read.
    NarrowSearchError(QString text, QString search) : m_text(std::move(text)), m_search(std::move(search)) {}
    QString toString() const override { return m_text; }
    QString searchText() const override { return m_search; }

private:
    QString m_text;
    QString m_search;
};

// Wraps a value as if it had been thrown and caught. The stored exception has the static type E,
// so pass the concrete error type: a derived error passed through a base reference would be
// sliced. E need not be an exception class, which lets errorOf(42) stand for a throw of a plain
// int.
template <typename E> std::exception_ptr errorOf(E error) {
    return std::make_exception_ptr(std::move(error));
}

// The code field holds the text handed to friendlyError. It is a bare code in the first table, but
// can be a whole message or an empty text in FirstListedCodeWins.
struct Row {
    QString code;
    QString text;
};

} // namespace

// Every row goes through three forms: the bare code, the code inside a longer message, and the
// code carried by a StateError. All three must give the same sentence, so the lookup can't depend
// on the code being the entire text.
TEST(FriendlyError, EveryCodeGivesItsOwnText) {
    const std::vector<Row> rows{
        {"INSUFFICIENT_STOCK",
         "No te queda suficiente de ese producto. Baja la cantidad o recibe mercancía."},
        {"PRICE_CHANGED", "El precio cambió. Mira el carrito y vuelve a intentar."},
        {"BELOW_COST", "El precio queda por debajo del costo. Confírmalo para guardarlo igualmente."},
        {"COST_REQUIRED", "Indica el costo del producto para poder registrar su stock inicial."},
        {"PRODUCT_INACTIVE", "Hay un producto apagado en el carrito. Quítalo y sigue."},
        {"PRODUCT_NOT_FOUND", "No encontré ese producto."},
        {"INVALID_QUANTITY", "Esa cantidad no sirve. Escribe un número mayor que cero."},
        {"INVALID_PRICE_TIERS", "Los precios por cantidad no sirven. La cantidad debe subir y el precio "
                                "bajar en cada escalón, siempre por debajo del precio normal."},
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
        {"PROHIBITED_PRODUCT", withSupport("Este texto menciona algo que Verallo no permite vender (drogas, "
                                           "armas o similares). Si es un error, escríbenos a")},
        {"CATALOG_BLOCKED", withSupport("Tu catálogo está oculto por una revisión. Escríbenos a")},
        {"ACCOUNT_SUSPENDED", withSupport("Esta cuenta está suspendida. Escríbenos a")},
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
        {"UNCOLLECT_EXPIRED",
         "Ya pasó el tiempo para deshacer el cobro. Pídele al administrador que lo revise."},
        {"NOT_YOUR_COLLECTION", "Solo puede deshacer el cobro quien lo hizo o el administrador."},
        {"NOT_COLLECTED", "Esa venta se pagó al vender; no hay cobro que deshacer."},
        {"OUT_OF_STOCK", "Ese producto está agotado."},
        {"PRINTER_BT_PERMISSION",
         "Falta el permiso de Bluetooth. Acéptalo para usar la impresora de tickets."},
        {"PRINTER_BT_OFF", "El Bluetooth está apagado. Enciéndelo y vuelve a imprimir."},
        {"PRINTER_NOT_CONNECTED",
         "No pude conectar con la impresora. Revisa que esté encendida, cerca y emparejada."},
        {"PRINTER_WRITE", "La impresora no recibió el ticket. Revisa el papel y vuelve a intentar."},
        {"PRINTER_INTEGRATED",
         "La impresora del terminal no respondió. Revisa el papel o usa otra impresora."},
        {"PRINTER_FAILED", "No se pudo imprimir. La venta está guardada; puedes compartir el comprobante."},
        {"NOT_FOUND", "No lo encontré."},
    };
    // Guards the size of the table, so a row can't vanish unnoticed. Adding or removing a code
    // means changing this number as well. It is an ASSERT because the loop below proves little if
    // the table is incomplete.
    ASSERT_EQ(rows.size(), 73u);
    for (const auto& row : rows) {
        // The three checks below report the same expressions for every row, so the trace adds the
        // code to a failure message to tell which row broke.
        SCOPED_TRACE(row.code.toStdString());
        EXPECT_EQ(friendlyError(row.code), row.text);
        // As the server raises it: the code inside a longer message.
        EXPECT_EQ(friendlyError(QStringLiteral("P0001: %1 (line 3)").arg(row.code)), row.text);
        // Takes the exception overload, which has to get the text out of the error before it can
        // look for a code.
        EXPECT_EQ(friendlyError(errorOf(StateError(row.code))), row.text);
    }
}

// The lookup finds a code anywhere in the text, so the order of its table matters.
// PRODUCT_NOT_FOUND contains NOT_FOUND, and INVALID_PRICE_TIERS contains INVALID_PRICE: if the
// shorter code were tried first, the longer one would never get its own sentence. A new code that
// contains an existing one must therefore be listed before it, and NOT_FOUND has to stay behind
// all codes ending in it.
TEST(FriendlyError, FirstListedCodeWins) {
    const std::vector<Row> rows{
        // A code that contains a shorter one.
        {"PRODUCT_NOT_FOUND", "No encontré ese producto."},
        {"NOT_FOUND", "No lo encontré."},
        {"INVALID_PRICE_TIERS",
         "Los precios por cantidad no sirven. La cantidad debe subir y el precio bajar en cada escalón, "
         "siempre por debajo del precio normal."},
        {"INVALID_PRICE", "Un precio o costo no sirve. Revisa que sea un número."},
        {"PLATFORM_ADMIN_REQUIRED", "Esto solo lo puede hacer el equipo de Verallo."},
        {"ADMIN_REQUIRED", "Esto solo lo puede hacer el dueño o administrador."},
        // Two codes: table order decides, not their order in the message.
        {"RATE_MISSING; SHIFT_REQUIRED", "Primero abre tu turno: ve a Más → Turno y caja."},
        {"SHIFT_REQUIRED; RATE_MISSING", "Primero abre tu turno: ve a Más → Turno y caja."},
        {"NOT_FOUND after PRINTER_FAILED",
         "No se pudo imprimir. La venta está guardada; puedes compartir el comprobante."},
        // Codes run into other text still count.
        {"xxINSUFFICIENT_STOCKyy",
         "No te queda suficiente de ese producto. Baja la cantidad o recibe mercancía."},
        // Case-sensitive: a lower-case code is no code.
        {"insufficient_stock", fallback()},
        {"Insufficient_Stock", fallback()},
        {"", fallback()},
        {"connection refused", fallback()},
    };
    // The input is printed on failure because several rows expect the same sentence, the fallback
    // above all.
    for (const auto& row : rows)
        EXPECT_EQ(friendlyError(row.code), row.text) << row.code.toStdString();
}

// Covers how the searched text is obtained from different kinds of error. A standard exception is
// searched through its message, and a VeralloError through searchText, not toString. A thrown int
// has no text to search and a null pointer holds no error at all; both must end in the fallback
// instead of failing.
TEST(FriendlyError, SearchesTheRightTextOfEachKindOfError) {
    // Shared by two rows that reach the same code by different routes: the message of a standard
    // exception, and a search text whose text form lacks the code.
    const QString stock =
        QStringLiteral("No te queda suficiente de ese producto. Baja la cantidad o recibe mercancía.");
    // An exception_ptr can't be printed usefully, so each row carries a name for the failure
    // message.
    struct ErrorRow {
        const char* name;
        std::exception_ptr error;
        QString expected;
    };
    // The rows may be kept in a vector and read repeatedly because an exception_ptr shares
    // ownership of its error; looking into one doesn't use it up.
    const std::vector<ErrorRow> rows{
        {"standard exception", errorOf(std::runtime_error("INSUFFICIENT_STOCK")), stock},
        {"printing state error", errorOf(StateError(QStringLiteral("PRINTER_BT_OFF"))),
         QStringLiteral("El Bluetooth está apagado. Enciéndelo y vuelve a imprimir.")},
        {"time-out", errorOf(TimeoutException()), fallback()},
        {"non-standard throw", errorOf(42), fallback()},
        {"no error", std::exception_ptr(), fallback()},
        // Only the search text counts: an empty message with a code elsewhere falls back...
        {"empty search text", errorOf(NarrowSearchError(QStringLiteral("code INSUFFICIENT_STOCK"), {})),
         fallback()},
        // ...and a code in the search text counts though the text form lacks it.
        {"code only in search text",
         errorOf(NarrowSearchError(QStringLiteral("BackendError"), QStringLiteral("INSUFFICIENT_STOCK"))),
         stock},
    };
    for (const auto& row : rows)
        EXPECT_EQ(friendlyError(row.error), row.expected) << row.name;
}

// Ties the helper above to the real function. First the helper's own ending is checked, then a
// text without any code must give exactly that sentence.
TEST(FriendlyError, FallbackEndsWithTheSupportAddress) {
    // Without this check an empty address would still pass the next one, since both sides would
    // simply end in "escríbenos a .".
    ASSERT_FALSE(Env::supportEmail().isEmpty());
    EXPECT_TRUE(
        fallback().endsWith(QStringLiteral("escríbenos a ") + Env::supportEmail() + QLatin1Char('.')));
    EXPECT_EQ(friendlyError(QStringLiteral("???")), fallback());
}

// isBelowCost follows the same matching rules as friendlyError: the code counts inside a longer
// message, case matters, and only the search text is read. A null error is simply not a below-cost
// error.
TEST(FriendlyError, BelowCostIsRecognisedInTheSearchTextOnly) {
    struct BelowRow {
        const char* name;
        std::exception_ptr error;
        bool expected;
    };
    // The last row has the code in its text form but an empty search text, so it would turn true
    // if toString were read instead.
    const std::vector<BelowRow> rows{
        {"state error", errorOf(StateError(QStringLiteral("BELOW_COST"))), true},
        {"inside a message", errorOf(std::runtime_error("P0001: BELOW_COST for product 7")), true},
        {"lower case", errorOf(StateError(QStringLiteral("below_cost"))), false},
        {"another code", errorOf(StateError(QStringLiteral("INVALID_PRICE"))), false},
        {"no error", std::exception_ptr(), false},
        {"outside the search text", errorOf(NarrowSearchError(QStringLiteral("BELOW_COST"), {})), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isBelowCost(row.error), row.expected) << row.name;
}

// The time is 4 s plus 1 s for each complete group of 40 characters, with a ceiling of 10 s. For
// 239 characters, 239 / 40 gives 5 whole groups, so 4 + 5 = 9 s; one more character completes the
// sixth group and gives 10 s. At 1000 characters the sum would be 4 + 25 = 29 s, and the ceiling
// holds it at 10 s.
TEST(MessageBar, DisplayTimeGrowsPerWholeFortyCharacters) {
    struct TimeRow {
        qsizetype length;
        std::chrono::seconds expected;
    };
    // The lengths sit in pairs on either side of a step, 39 and 40 or 79 and 80, so rounding up or
    // to the nearest group would fail.
    const std::vector<TimeRow> rows{
        {0, 4s}, {39, 4s}, {40, 5s}, {79, 5s}, {80, 6s}, {239, 9s}, {240, 10s}, {279, 10s}, {1000, 10s},
    };
    for (const auto& row : rows)
        EXPECT_EQ(messageDisplayTime(QString(row.length, QLatin1Char('x'))), row.expected) << row.length;

    // Length counts UTF-16 code units: 20 characters outside the basic plane are 40 units.
    QString wide;
    for (int i = 0; i < 20; ++i)
        wide += QString::fromUtf8("😀");
    // Counting visible characters would give 20, no complete group, and so 4 s.
    EXPECT_EQ(messageDisplayTime(wide), 5s);
}

// A true second argument turns the timer off, whatever the length. With false the result is the
// display time: 45 characters hold one whole group, so 4 + 1 = 5 s, given as 5000 ms.
TEST(MessageBar, OnlyPlainBarsCloseByThemselves) {
    const QString text(45, QLatin1Char('x'));
    EXPECT_EQ(messageAutoCloseAfter(text, false), std::optional<std::chrono::milliseconds>(5000ms));
    EXPECT_EQ(messageAutoCloseAfter(text, true), std::nullopt);
    // 1000 characters reach the 10 s ceiling, yet even the longest time must not bring the timer
    // back.
    EXPECT_EQ(messageAutoCloseAfter(QString(1000, QLatin1Char('x')), true), std::nullopt);
}
