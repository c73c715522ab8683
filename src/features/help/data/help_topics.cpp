/*
 * Holds the help topics as fixed data and answers the questions the help pages ask of them: which
 * sections exist, which topic has an id, which route it leads to and which topics a search finds.
 * The list is built on first use and kept until the program ends, so references and pointers to
 * its topics stay valid. A search passes through helpQuery(), which folds the typed text, and then
 * topicMatches(), which looks for each word in the topic's own text folded by the same function.
 * An id ties a topic to its route in a separate table, so the two have to be kept in step by hand.
 */
#include "features/help/data/help_topics.h"

#include "core/config/env.h"
#include "core/text/normalize.h"

#include <QHash>

namespace verallo {

namespace {

// A section's text is also its key: topics carry it, helpSections() lists it and tintOf() compares
// it. Use these constants rather than writing the words again, since a different spelling would
// put a topic in a section that is not listed and give it the default tint. They are globals built
// at start-up, and buildTopics() counts on them being ready at its first call.
const QString kSell = QStringLiteral("Vender");
const QString kStock = QStringLiteral("Inventario");
const QString kTeam = QStringLiteral("Equipo");
const QString kMoney = QStringLiteral("Dinero");
const QString kShop = QStringLiteral("Negocio");
const QString kAccount = QStringLiteral("Cuenta");

// Turns a narrow literal into a QString, reading it as UTF-8. The texts are full of accents and «»
// marks, so this source has to be saved and compiled as UTF-8 for them to come out right. The text
// must end in a zero byte, as a literal does.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Gives the address of a colour role, not a colour. The topics are built once and kept, so a
// colour worked out here would stay that of the theme in force at that moment; with a role it can
// be looked up when it is drawn.
ThemeColor::Role tintOf(const QString& section) {
    if (section == kStock)
        return &AppColors::success;
    if (section == kTeam)
        return &AppColors::accent2;
    if (section == kMoney)
        return &AppColors::warning;
    // Selling, the shop and the account share the accent, and so would a new section until it gets
    // its own test above.
    return &AppColors::accent;
}

// Makes one topic from plain literals, so the table below stays short. The tint is not a
// parameter: it follows from the section, which keeps all topics of a section in one colour. The
// id and the title are neighbours of the same type, so swapping them would compile and then break
// each lookup by id. The steps come as QStrings, not literals, because one of them is joined at
// run time with the support address.
HelpTopic topic(const char* id, const char* title, const QString& section, bool adminOnly, char32_t icon,
                const char* summary, std::initializer_list<QString> steps, const char* keywords) {
    // The values are given by position and must follow the order of HelpTopic's fields, which
    // differs from the order of the parameters: adminOnly comes fourth above and last here.
    // QStringList copies the steps, which is needed because the array behind an initializer_list
    // does not outlive the call.
    return HelpTopic{s(id),      s(title),           section,     VrIcon{icon}, tintOf(section),
                     s(summary), QStringList(steps), s(keywords), adminOnly};
}

// Called once, by helpTopics(). The order here is the order in which listedTopics() returns the
// topics, and the sections follow one another as in helpSections(). A new topic needs an id of its
// own, one of the section constants and, when it has a page to open, an entry in destinations().
// The steps quote labels of other screens between «», so a label renamed there has to be renamed
// here as well.
QList<HelpTopic> buildTopics() {
    // Read once, when the list is built, and joined into the second step of "soporte". A value
    // that changed later would not reach the topic, because the list is not built again.
    const QString email = Env::supportEmail();
    // In each entry the bool after the section is adminOnly: true keeps the topic from people who
    // are not administrators. The last text holds search words and may name things the topic
    // itself does not say: "credito" finds "fiado", although its title, summary and steps do not
    // contain that word. These words go through the same folding as the rest, so they are written
    // here without accents just for ease.
    return {
        topic("vender", "Hacer una venta", kSell, false, 0xE01C, "Cobrar rápido lo que te compran.",
              {s("Toca «Venta» en la barra de abajo."),
               s("Toca cada producto que se lleva el cliente. Cada toque suma una unidad."),
               s("Revisa el total y elige cómo paga: efectivo, transferencia u otro método."),
               s("Toca «Cobrar». La venta queda guardada y el inventario baja solo.")},
              "vender venta cobrar carrito caja cliente comprar"),
        topic(
            "imprimir", "Imprimir el comprobante", kSell, false, 0xE8AD,
            "Saca el ticket en una impresora Bluetooth, Wi-Fi, USB o la del terminal.",
            {s("Enciende la impresora y emparéjala en los ajustes de Bluetooth de tu computadora (el código "
               "suele ser 0000 o 1234)."),
             s("Entra en Mi negocio → Configuración → Impresora."),
             s("En «Dónde imprimir» elige la impresora Bluetooth de tickets, la del sistema (Wi-Fi o USB) o "
               "la del terminal."),
             s("Haz clic en «Buscar impresoras» y elige la tuya en la lista."),
             s("Elige el ancho del papel, 58 u 80 mm, y haz clic en «Imprimir prueba»."),
             s("Activa que se imprima sola al cobrar y el ticket sale después de cada venta.")},
            "imprimir impresora ticket termica bluetooth comprobante recibo emparejar papel 58 80 pdf wifi "
            "usb"),
        topic("favoritos", "Favoritos y orden de productos", kSell, false, 0xE838,
              "Pon primero los productos que más vendes.",
              {s("En «Venta», mantén presionado un producto para ponerle la estrella de favorito."),
               s("Abre «Ordenar» y elige favoritos, más vendidos o A–Z."),
               s("Tus favoritos salen primero cada vez que vuelves a vender.")},
              "favoritos favorito estrella ordenar orden mas vendidos a-z productos primero"),
        topic("descuento", "Venta con descuento o nota", kSell, false, 0xE08B,
              "Rebajar un precio o anotar un detalle de la venta.",
              {s("En «Venta», agrega los productos al carrito."),
               s("Haz clic en «Cobrar» y escribe el descuento en pesos o en porcentaje."),
               s("Si quieres, anota un detalle en «Observaciones de la venta»."),
               s("Confirma la venta: el comprobante muestra el descuento y la nota.")},
              "descuento rebaja oferta nota comentario observacion"),
        topic("fiado", "Vender fiado", kSell, false, 0xE026,
              "El cliente se lleva el producto y paga después.",
              {s("En «Venta», agrega los productos."),
               s("Elige el cliente que se queda debiendo (o crea uno nuevo)."),
               s("Marca la venta como fiada y toca «Cobrar»."),
               s("La deuda aparece en Mi negocio → Por cobrar hasta que el cliente pague.")},
              "fiado fiar credito deuda deudas me deben pagar despues cliente por cobrar quien me debe"),
        topic("cobrar-fiado", "Cobrar una venta fiada", kSell, false, 0xE05F,
              "Registrar el pago de alguien que te debía.",
              {s("Entra en Mi negocio → Por cobrar."), s("Busca la venta o el cliente que te paga."),
               s("Haz clic en «Cobrar» y escribe cuánto te pagó: todo o una parte."),
               s("La deuda baja sola y, cuando llega a cero, la venta queda cobrada.")},
              "cobrar fiado deuda abono pago pendiente por cobrar"),
        topic("devolucion", "Devolución o venta anulada", kSell, false, 0xE166,
              "Cuando el cliente devuelve algo o te equivocaste.",
              {s("Entra en «Mis ventas» o en Mi negocio → Historial de ventas."),
               s("Abre la venta y haz clic en «Registrar devolución» o en «Anular venta»."),
               s("En una devolución, elige qué productos vuelven y cuántos."),
               s("El inventario sube solo y el total de la venta se corrige.")},
              "devolucion devolver anular cancelar error reembolso"),
        topic("historial", "Ver el historial de ventas", kSell, false, 0xE074,
              "Todas las ventas que has hecho.",
              {s("Haz clic en «Mis ventas» en el menú, o pulsa H."),
               s("Busca por número de venta o elige las fechas que quieres ver."),
               s("Abre una venta para ver su detalle y enviar o imprimir otra vez el comprobante.")},
              "historial ventas pasadas buscar recibo ticket"),
        topic("crear-producto", "Crear un producto", kStock, true, 0xE06E,
              "Poner un producto nuevo a la venta.",
              {s("Entra en «Productos» y haz clic en «Agregar producto»."),
               s("Escribe el nombre y el precio de venta. El costo es opcional y tus clientes nunca lo ven."),
               s("Elige cómo lo vendes: por unidad, por libra, por caja…"),
               s("Escribe cuánto tienes ahora y, si quieres, su código de barras (puedes escanearlo)."),
               s("Haz clic en «Guardar»: el producto ya aparece en «Venta».")},
              "producto crear nuevo precio costo unidad codigo agregar"),
        topic("escanear", "Escanear código de barras", kStock, false, 0xF206,
              "Encontrar un producto con la cámara.",
              {s("En «Venta», haz clic en «Escanear código», junto al buscador."),
               s("Pon el código de barras delante de la cámara y mantenlo quieto."),
               s("Con un lector USB solo pasa el producto: el código se escribe solo."),
               s("El producto entra al carrito; si no existe, la app te ofrece crearlo.")},
              "escanear codigo barras camara scanner lector"),
        topic("recibir", "Recibir mercancía", kStock, true, 0xE092, "Sumar al inventario lo que te llega.",
              {s("Entra en Mi negocio → Me llegó mercancía."),
               s("Busca cada producto que llegó y escribe la cantidad y lo que te costó."),
               s("Si quieres llevar la cuenta, elige el proveedor y cuánto le pagaste."),
               s("Haz clic en «Anotar entrada»: el inventario se suma solo.")},
              "recibir mercancia entrada compra reponer surtir abastecer"),
        topic("conteo", "Conteo físico", kStock, true, 0xE055, "Contar lo que hay y compararlo con la app.",
              {s("Entra en Mi negocio → Inventario → Conteo físico."),
               s("Cuenta lo que hay en el estante y escribe la cantidad de cada producto."),
               s("La app te muestra qué falta o sobra, en cantidad y en dinero."),
               s("Haz clic en «Aplicar conteo» y el inventario queda igual a lo contado.")},
              "conteo fisico contar inventario diferencia sobrante faltante"),
        topic("merma", "Registrar una merma", kStock, true, 0xE08D, "Anotar lo vencido, roto o perdido.",
              {s("Entra en Mi negocio → Productos perdidos o vencidos."),
               s("Elige el producto y escribe cuántos se perdieron."),
               s("Elige el motivo: vencido, roto, perdido u otro."),
               s("Haz clic en «Registrar»: el inventario baja y el IPV muestra la merma y su costo.")},
              "merma perdida vencido roto danado desperdicio"),
        topic("ajustar", "Ajustar el inventario de un producto", kStock, true, 0xE429,
              "Corregir la cantidad cuando no coincide.",
              {s("Entra en «Inventario» y abre el producto."),
               s("Escribe el ajuste, positivo para sumar o negativo para restar, y su motivo."),
               s("Guarda: la cantidad se corrige y el ajuste queda entre sus movimientos.")},
              "ajustar inventario corregir cantidad existencias stock"),
        topic("categorias", "Categorías", kStock, true, 0xE574,
              "Agrupar productos para encontrarlos más rápido.",
              {s("Al crear o editar un producto, abre «Categoría»."),
               s("Elige una o crea una nueva, por ejemplo Bebidas o Aseo."),
               s("En «Productos» filtra por categoría para encontrarlos más rápido.")},
              "categoria categorias grupo organizar clasificar"),
        topic("stock-bajo", "Avisos de stock bajo", kStock, true, 0xE09D,
              "Que la app te avise cuando algo se acaba.",
              {s("Abre el producto y escribe su «Mínimo»."),
               s("Cuando queden esas unidades o menos, sale como bajo en «Inventario»."),
               s("La campana de avisos te lo recuerda para que repongas a tiempo.")},
              "stock bajo aviso alerta minimo agotar notificacion"),
        topic("ipv", "IPV: qué es y cómo leerlo", kStock, true, 0xE088,
              "El informe del punto de venta de cada día.",
              {s("Entra en Mi negocio → IPV."), s("Elige el día que quieres revisar."),
               s("Cada producto muestra lo inicial, las entradas, las ventas, las mermas y lo final."),
               s("Si lo final no coincide con lo que tienes, haz un conteo físico.")},
              "ipv informe punto venta inicial entradas ventas final existencia"),
        topic("invitar", "Invitar a un vendedor con QR", kTeam, true, 0xE096,
              "Que otra persona venda desde su teléfono.",
              {s("Entra en Mi negocio → Usuarios e invitaciones y toca «Invitar vendedor»."),
               s("Se muestra un código QR y un enlace."),
               s("El vendedor instala Verallo, crea su cuenta y escanea el QR (o abre el enlace)."),
               s("Listo: aparece en tu lista. Puedes pausarlo cuando quieras.")},
              "invitar vendedor qr empleado equipo unirse codigo enlace"),
        topic("vendedor-datos", "Nombre y comisión del vendedor", kTeam, true, 0xE093,
              "Ponerle nombre y definir cuánto gana.",
              {s("Entra en Mi negocio → Usuarios e invitaciones."),
               s("Haz clic en el vendedor y escribe su nombre."),
               s("Pon su porcentaje de comisión y si puede hacer descuentos."),
               s("Guarda: sus ventas y su comisión salen con ese nombre.")},
              "vendedor nombre comision porcentaje pagar descuentos permiso"),
        topic("ventas-vendedor", "Ventas por vendedor", kTeam, true, 0xE091, "Qué vendió cada persona.",
              {s("Entra en Mi negocio → Ventas por vendedor."), s("Elige la semana, el mes o el año."),
               s("Ves cuánto vendió cada persona y quién va primero.")},
              "vendedor ventas por vendedor ranking equipo rendimiento"),
        topic(
            "alertas", "Alertas del equipo", kTeam, true, 0xE08F, "Señales para revisar con calma.",
            {s("Entra en Mi negocio → Alertas del equipo."),
             s("Revisa las señales: muchos descuentos, devoluciones o anulaciones, o faltantes al cuadrar."),
             s("Abre una alerta para ver las ventas que la causaron."),
             s("Habla con calma con el vendedor: una alerta es una señal, no una prueba.")},
            "alertas riesgo anulaciones descuentos sospechoso equipo revisar"),
        topic("exigir-turno", "Exigir turno a los vendedores", kTeam, true, 0xE057,
              "Que nadie venda sin abrir su turno.",
              {s("Entra en Mi negocio → Turno y caja."), s("Activa «Exigir turno a los vendedores»."),
               s("Desde ahora cada vendedor abre su turno antes de vender y lo cuadra al terminar.")},
              "exigir turno obligatorio vendedores caja control"),
        topic("iniciar-turno", "Iniciar el turno", kMoney, false, 0xE898,
              "Abrir la caja con el dinero con el que empiezas.",
              {s("Entra en Mi negocio → Turno y caja."),
               s("Escribe con cuánto dinero empiezas en la caja (el fondo)."),
               s("Haz clic en «Iniciar turno»: desde ahora la app cuenta lo que entra y lo que sale.")},
              "turno iniciar abrir caja empezar turno fondo inicial efectivo monedas dinero de la caja"),
        topic("salida-caja", "Anotar un gasto de la caja", kMoney, false, 0xE02F,
              "Anotar dinero que sacas de la caja durante el turno.",
              {s("Con el turno abierto, entra en Mi negocio → Turno y caja."),
               s("Haz clic en «Anotar gasto», o en «Entrada de caja» si metes dinero."),
               s("Escribe cuánto es y para qué, por ejemplo el pago a un proveedor."),
               s("Al cuadrar el turno, la app ya cuenta ese dinero.")},
              "salida caja sacar dinero retiro pago proveedor gasto"),
        topic(
            "cerrar-turno", "Cuadrar y cerrar el turno", kMoney, false, 0xE08C,
            "Comprobar que el dinero en caja es el correcto.",
            {s("Entra en Mi negocio → Turno y caja y toca «Cerrar turno»."),
             s("Escribe cuánto tienes de cada forma de pago, también transferencia y Zelle. Si no hubo nada, "
               "pon 0."),
             s("La app compara con lo que debería haber y muestra la diferencia."),
             s("Confirma para cerrar. El turno queda guardado en el historial.")},
            "cerrar turno cerrar caja cuadrar caja cuadre diferencia cuenta final terminar turno dinero de "
            "la "
            "caja faltante sobrante"),
        topic("monedas-tasa", "Monedas y tasa de cambio", kMoney, true, 0xE02E,
              "Cuánto vale el dólar y otras monedas en pesos.",
              {s("Entra en Mi negocio → Monedas y pagos."), s("Activa las monedas con las que cobras."),
               s("La tasa puede venir sola de elTOQUE (automática) o la escribes tú a mano."),
               s("Si cambia durante el día, entra en Mi negocio → Tasa de cambio y actualízala.")},
              "moneda tasa cambio dolar usd cup eltoque automatica manual euro mlc"),
        topic("metodos-pago", "Métodos de pago", kMoney, true, 0xE870,
              "Efectivo, transferencia y otros modos de cobrar.",
              {s("Entra en Mi negocio → Monedas y pagos."),
               s("En «Formas de pago que aceptas», marca efectivo, transferencia, Zelle u otras."),
               s("Al cobrar solo aparecen las formas de pago que marcaste.")},
              "metodos pago efectivo transferencia tarjeta zelle enzona transfermovil"),
        topic("gastos", "Gastos y ganancias", kMoney, true, 0xE09A,
              "Registrar lo que gastas y ver cuánto ganas de verdad.",
              {s("Entra en Mi negocio → Mis números → Ganancias."),
               s("Anota cada gasto del negocio: alquiler, transporte, luz."),
               s("La app resta los gastos y el costo de lo vendido y te dice cuánto ganaste de verdad.")},
              "gastos ganancia neta utilidad alquiler transporte registrar"),
        topic("resumen-mes", "Resumen del mes para la declaración", kMoney, true, 0xEBCC,
              "Ingresos, costos y resultado listos para declarar.",
              {s("Entra en Mi negocio → Resumen del mes."), s("Elige el mes."),
               s("Revisa los ingresos, los costos, los gastos y el resultado."),
               s("Descárgalo en PDF o en Excel para tu declaración.")},
              "resumen mes declaracion impuestos onat ingresos costos resultado"),
        topic("proteccion-precios", "Protección de precios", kMoney, true, 0xE090,
              "Qué precios subir cuando sube el dólar.",
              {s("Entra en Mi negocio → Protección de precios."),
               s("La app compara el costo de cada producto con el dólar de hoy."),
               s("Sube los precios que te propone, uno a uno o todos juntos.")},
              "proteccion precios dolar sube subir actualizar tasa inflacion"),
        topic("estadisticas", "Estadísticas y por producto", kMoney, false, 0xE01D,
              "Cómo van tus ventas con el tiempo.",
              {s("Entra en Mi negocio → Mis números → Ventas."), s("Elige la semana, el mes o el año."),
               s("Mira cómo van tus ventas y cuáles son los productos más vendidos.")},
              "estadisticas graficos ventas semana mes ano producto mas vendido"),
        topic("tu-dia", "Tu día y el Asistente", kMoney, true, 0xE050,
              "Qué reponer, qué cobrar y cuándo vendes más.",
              {s("Entra en Mi negocio → Mis números → Hoy."),
               s("El semáforo te dice cómo va el día comparado con un día normal."),
               s("Abre el Asistente del negocio para ver qué reponer y a quién cobrar."),
               s("Mira a qué horas vendes más para tener todo listo.")},
              "tu dia asistente reponer capital inmovilizado horas fuertes consejos"),
        topic("catalogo", "Catálogo en línea y pedidos por WhatsApp", kShop, true, 0xE086,
              "Un enlace con tus productos para que te pidan.",
              {s("Entra en Mi negocio → Catálogo en línea."),
               s("Elige qué productos se ven, con su foto y su precio."),
               s("Copia el enlace y compártelo por WhatsApp o en tus redes."),
               s("Los pedidos llegan a Mi negocio → Pedidos del catálogo.")},
              "catalogo enlace tienda online whatsapp pedidos compartir fotos"),
        topic("personalizar", "Personalizar tu negocio", kShop, true, 0xE3AE,
              "Logo, nombre y colores de tu negocio.",
              {s("Entra en Mi negocio → Personalizar negocio."), s("Sube tu logo y una foto de portada."),
               s("Elige el color de tu marca y escribe una frase corta."),
               s("Guarda: el catálogo y los comprobantes muestran tu marca.")},
              "personalizar negocio logo nombre colores portada marca renombrar"),
        topic("clientes", "Libreta de clientes", kShop, false, 0xE7FB, "Quién te compra y quién te debe.",
              {s("Entra en Mi negocio → Clientes."),
               s("Haz clic en «Agregar» y escribe el nombre y el teléfono."),
               s("Abre un cliente para ver lo que compró y lo que debe, y recuérdale el pago por WhatsApp.")},
              "clientes libreta contactos telefono deuda compras"),
        topic("proveedores", "Proveedores y pagos", kShop, true, 0xE092,
              "A quién le compras y cuánto le debes.",
              {s("Entra en Mi negocio → Proveedores."),
               s("Agrega cada proveedor con su nombre y su teléfono."),
               s("Al recibir mercancía, elige el proveedor y anota lo que le pagaste."),
               s("Abre el proveedor para ver cuánto le debes y pedirle mercancía por WhatsApp.")},
              "proveedores proveedor pagos deuda compras suplidor"),
        topic("sin-internet", "Trabajar sin internet", kAccount, false, 0xE02A,
              "Puedes vender aunque no haya conexión.",
              {s("Arriba en Mi negocio ves «Tus datos están guardados» o cuántas ventas esperan internet. "
                 "Tócalo "
                 "para ver el detalle."),
               s("Vende con normalidad: las ventas se guardan en el teléfono."),
               s("Cuando vuelva la conexión, se suben solas."),
               s("Mira lo que falta por subir en Mi negocio → Sincronización."),
               s("No cierres sesión ni desinstales la app mientras haya ventas sin subir.")},
              "sin internet offline conexion sincronizacion subir pendientes datos guardados respaldo copia "
              "nube "
              "perder"),
        topic("copia", "Copia de seguridad y exportar", kAccount, false, 0xE864,
              "Guardar tus datos en Excel, CSV o PDF.",
              {s("Entra en Mi negocio → Exportar."),
               s("Elige qué quieres guardar: ventas, productos o inventario."),
               s("Elige el formato: Excel, CSV o PDF."),
               s("Guarda el archivo en tu computadora o en una memoria USB.")},
              "copia seguridad respaldo exportar excel csv pdf datos guardar"),
        topic("cambiar-telefono", "Cambiar de teléfono o cerrar sesión", kAccount, false, 0xE06A,
              "Pasar tu negocio a otro teléfono.",
              {s("Primero mira en Mi negocio → Sincronización que no queden ventas sin subir."),
               s("Entra en Mi negocio → Configuración → Cuenta y haz clic en «Cerrar sesión»."),
               s("En el equipo nuevo, instala Verallo y entra con el mismo correo y la misma contraseña."),
               s("Tus productos, ventas y clientes aparecen solos: están guardados en la nube.")},
              "cambiar telefono celular cerrar sesion salir iniciar sesion nuevo movil"),
        topic("actualizar", "Actualizar la app", kAccount, false, 0xE034, "Tener la última versión.",
              {s("Entra en Mi negocio → Configuración."), s("Haz clic en «Buscar actualizaciones»."),
               s("Si hay una versión nueva, la app te dice cómo instalarla.")},
              "actualizar actualizacion version nueva instalar apk"),
        topic("aviso-actualizacion", "Aviso de versión nueva", kAccount, false, 0xE00F,
              "Te enteras de cada versión nueva aunque no abras la app.",
              {s("No tienes que hacer nada: la app revisa sola si hay una versión nueva."),
               s("Cuando sale una, te llega un aviso, aunque la app esté cerrada."),
               s("Haz clic en el aviso para ver cómo instalarla.")},
              "aviso notificacion actualizacion version nueva cerrada segundo plano"),
        topic("letra", "Letra más grande y alto contraste", kAccount, false, 0xE262,
              "Ver mejor los textos de la app.",
              {s("Entra en Mi negocio → Configuración → Letra y contraste."),
               s("Elige el tamaño: Normal, Grande o Muy grande."),
               s("Activa «Más contraste» si te cuesta leer."),
               s("La app se ve así al momento, en todas sus ventanas.")},
              "letra grande ver mejor contraste vista tamano texto leer"),
        topic("soporte", "Contactar con soporte", kAccount, false, 0xE045, "Escríbenos si algo no funciona.",
              {s("Entra en Mi negocio → Ayuda y baja hasta «¿Sigues con dudas? Escríbenos»."),
               s("Escríbenos a ") + email + s(" y cuéntanos qué pasó."),
               s("O haz clic en «Tengo un problema aquí»: se abre un correo con la versión y la pantalla ya "
                 "escritas."),
               s("Si lo prefieres, haz clic en el botón de WhatsApp y escríbenos por ahí."),
               s("Espera nuestra respuesta: te escribimos lo antes posible.")},
              "soporte ayuda contacto correo problema error queja sugerencia tengo un problema aqui"),
    };
}

// The route that a topic's page can open, by topic id. The ids repeat those in buildTopics(), and
// nothing checks one against the other: after renaming an id in one place only, the topic would
// still be listed but would have no destination. Four topics have no entry on purpose of the
// lookup, which then gives nullopt: "imprimir", "favoritos", "cambiar-telefono" and
// "aviso-actualizacion".
const QHash<QString, QString>& destinations() {
    // Built at the first call and kept. Several ids may share a route, as the four topics about
    // shifts share "/mas/turno", but an id should stand here once: with a repeated key the later
    // entry would replace the earlier. The routes are plain text, so a path that changes in the
    // router has to be changed here by hand.
    static const QHash<QString, QString> routes{
        {QStringLiteral("vender"), QStringLiteral("/venta")},
        {QStringLiteral("descuento"), QStringLiteral("/venta")},
        {QStringLiteral("fiado"), QStringLiteral("/venta")},
        {QStringLiteral("cobrar-fiado"), QStringLiteral("/mas/por-cobrar")},
        {QStringLiteral("devolucion"), QStringLiteral("/mas/historial")},
        {QStringLiteral("historial"), QStringLiteral("/mas/historial")},
        {QStringLiteral("crear-producto"), QStringLiteral("/productos/nuevo")},
        {QStringLiteral("escanear"), QStringLiteral("/venta")},
        {QStringLiteral("recibir"), QStringLiteral("/inventario/recibir")},
        {QStringLiteral("conteo"), QStringLiteral("/inventario/conteo")},
        {QStringLiteral("merma"), QStringLiteral("/mas/mermas")},
        {QStringLiteral("ajustar"), QStringLiteral("/inventario")},
        {QStringLiteral("categorias"), QStringLiteral("/productos")},
        {QStringLiteral("stock-bajo"), QStringLiteral("/inventario")},
        {QStringLiteral("ipv"), QStringLiteral("/mas/ipv")},
        {QStringLiteral("invitar"), QStringLiteral("/mas/usuarios")},
        {QStringLiteral("vendedor-datos"), QStringLiteral("/mas/usuarios")},
        {QStringLiteral("ventas-vendedor"), QStringLiteral("/mas/vendedores")},
        {QStringLiteral("alertas"), QStringLiteral("/mas/alertas")},
        {QStringLiteral("exigir-turno"), QStringLiteral("/mas/turno")},
        {QStringLiteral("iniciar-turno"), QStringLiteral("/mas/turno")},
        {QStringLiteral("salida-caja"), QStringLiteral("/mas/turno")},
        {QStringLiteral("cerrar-turno"), QStringLiteral("/mas/turno")},
        {QStringLiteral("monedas-tasa"), QStringLiteral("/mas/monedas")},
        {QStringLiteral("metodos-pago"), QStringLiteral("/mas/monedas")},
        {QStringLiteral("gastos"), QStringLiteral("/mas/gastos")},
        {QStringLiteral("resumen-mes"), QStringLiteral("/mas/resumen-mensual")},
        {QStringLiteral("proteccion-precios"), QStringLiteral("/mas/precios")},
        {QStringLiteral("estadisticas"), QStringLiteral("/mas/estadisticas")},
        {QStringLiteral("tu-dia"), QStringLiteral("/mas/mi-dia")},
        {QStringLiteral("catalogo"), QStringLiteral("/mas/catalogo")},
        {QStringLiteral("personalizar"), QStringLiteral("/mas/personalizar")},
        {QStringLiteral("clientes"), QStringLiteral("/mas/clientes")},
        {QStringLiteral("proveedores"), QStringLiteral("/mas/proveedores")},
        {QStringLiteral("sin-internet"), QStringLiteral("/mas/sincronizacion")},
        {QStringLiteral("copia"), QStringLiteral("/mas/exportar")},
        {QStringLiteral("actualizar"), QStringLiteral("/configuracion")},
        {QStringLiteral("letra"), QStringLiteral("/mas/letra")},
        {QStringLiteral("soporte"), QStringLiteral("/configuracion")},
    };
    return routes;
}

// What a search looks through: the title, the summary, the search words and every step, folded.
QString searchText(const HelpTopic& topic) {
    // The parts are joined with spaces so that the last word of one and the first of the next do
    // not run together and match by accident. A search word holds no space, so it cannot match
    // across two parts either. Folding comes last and covers everything at once. The id and the
    // section are left out: a section's name finds a topic only when its own texts contain it.
    return normalizeText(
        QStringList{topic.title, topic.summary, topic.keywords, topic.steps.join(QLatin1Char(' '))}.join(
            QLatin1Char(' ')));
}

} // namespace

// The sections in the order of the topics. The list is the same for everybody, while the topics
// are not: each topic of kTeam is for administrators, so for anybody else listedTopics() returns
// none in that section, and a page that groups by section has to cope with an empty one.
const QStringList& helpSections() {
    static const QStringList sections{kSell, kStock, kTeam, kMoney, kShop, kAccount};
    return sections;
}

const QList<HelpTopic>& helpTopics() {
    // A local static is built at the first call, and C++ makes other threads wait while that
    // happens. The support address is therefore read at the first use of the help and not at
    // program start.
    static const QList<HelpTopic> topics = buildTopics();
    // Returned by reference and const: callers share one list, and since nobody changes it, its
    // elements do not move. helpTopic() relies on this when it hands out a pointer to one of them.
    return topics;
}

// Goes through the list from the start and compares ids exactly, capitals included. With a few
// dozen topics this needs no index. If two topics had the same id, the first would be found and
// the second could not be reached this way.
const HelpTopic* helpTopic(const QString& id) {
    // The loop variable has to be a reference: with a copy, the address returned below would be
    // that of a local that is gone once the function ends.
    for (const HelpTopic& each : helpTopics())
        if (each.id == id)
            return &each;
    // An unknown id gives null, for instance one taken from an old route, so callers test the
    // result before they use it. A pointer that is not null stays good until the program ends and
    // must not be deleted.
    return nullptr;
}

// "ipv" gives "/mas/ipv" and "favoritos" gives nullopt. An id that no topic has gives nullopt too,
// so the answer does not tell a topic without a page from a topic that does not exist; helpTopic()
// does. The reader's role plays no part here: adminOnly is applied in listedTopics().
std::optional<QString> helpDestination(const QString& id) {
    // One lookup serves both the test and the value. value() would give an empty string for a
    // missing id, and the caller would have to know that this means no page.
    const auto found = destinations().constFind(id);
    // destinations() returns the same table at each call, so this end belongs to the same hash as
    // the iterator above and the two can be compared.
    if (found == destinations().constEnd())
        return std::nullopt;
    return *found;
}

// True when each word of the query stands somewhere in the topic's text, in any order and in any
// of its parts. The query must come from helpQuery(): it is not folded here while the topic's text
// is, so a raw query with capitals or accents could miss topics it should find.
bool topicMatches(const HelpTopic& topic, const QString& query) {
    // Empty parts are dropped, so "caja  turno" with two spaces gives two words, and a query of
    // spaces alone gives an empty list, which the next test answers.
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // With nothing to look for, each topic matches, so the page shows the full list before the
    // user types and after the search is cleared. Returning here also saves folding the topic's
    // text.
    if (words.isEmpty())
        return true;
    // Built once per topic and used for all the words. It is not kept between searches, so each
    // call folds the texts again; with short texts and a small list that is cheap enough to do as
    // the user types.
    const QString text = searchText(topic);
    // A word may match inside a longer one, so "impres" already finds "impresora" while it is
    // being typed. Each further word narrows the result: "caja turno" keeps "cerrar-turno", which
    // has both, and drops "crear-producto", which has "por caja" in a step but no "turno". The
    // first word that is missing settles the answer.
    for (const QString& word : words)
        if (!text.contains(word))
            return false;
    return true;
}

// Turns what was typed into the form topicMatches() expects. It uses the same normalizeText() as
// searchText(), and that has to stay so: a change of folding on one side alone would make words
// differ that look the same to the user.
QString helpQuery(const QString& search) {
    // Trimming removes the spaces at both ends; repeated spaces between words are dealt with when
    // topicMatches() splits the query.
    return normalizeText(search.trimmed());
}

// What the help page lists for a search: the topics this person may see that match, in the order
// of helpTopics(). With an empty search and isAdmin true that is the whole list. For somebody
// else, "turno" still finds "iniciar-turno" and "cerrar-turno" but leaves out "exigir-turno",
// which is for administrators.
QList<HelpTopic> listedTopics(const QString& search, bool isAdmin) {
    // Folded once, before the loop, since it is the same for each topic.
    const QString query = helpQuery(search);
    QList<HelpTopic> listed;
    for (const HelpTopic& each : helpTopics()) {
        // The role is tested before the text: it costs nothing, and a topic that will not be shown
        // need not be folded and searched. An administrator passes this test for each topic, so
        // administrators see the general topics as well as their own.
        if (each.adminOnly && !isAdmin)
            continue;
        // The topic is copied into the result, so the caller may sort or change its list without
        // touching the shared one. Qt's strings and lists share their data until one is changed,
        // so the copies are cheap.
        if (topicMatches(each, query))
            listed << each;
    }
    // Empty when nothing matches. This is a normal answer, not an error, and the caller decides
    // what to show then.
    return listed;
}

} // namespace verallo
