/*
 * Holds the tour's fixed list of steps and the version arithmetic that picks which of them a user
 * still has to see. A stored text goes through seenOrDefault() to become a version number, and
 * stepsToShow() keeps the steps above it; tourVersion() gives the number that covers the whole
 * list. The storage keys and the tab roots that other tour code compares against are here too.
 */
#include "features/tour/data/tour_steps.h"

#include "app/ui/tour_keys.h"

#include <algorithm>

namespace verallo {

namespace {

// Lies below kTourBaseline (2299), so an existing user without a record is not shown the steps
// that carry it.
constexpr int kFirstTour = 2200;

TourStep step(const char* id, int version, const char* route, const char* title, const char* body) {
    return TourStep{QString::fromUtf8(id), version, QString::fromUtf8(route), QString::fromUtf8(title),
                    QString::fromUtf8(body)};
}

} // namespace

const QList<TourStep>& tourSteps() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<TourStep> steps{
        step("nav.0", kFirstTour, "/inicio", "Inicio",
             "Aquí ves cómo va tu negocio hoy: lo que vendiste, lo que te deben y lo que necesita tu "
             "atención."),
        step("home.cobrar", kFirstTour, "/inicio", "Por cobrar",
             "Anota lo que te deben (el fiado) y cóbralo cuando el cliente te pague."),
        step("home.recibir", kFirstTour, "/inicio", "Me llegó mercancía",
             "Cuando te llega mercancía, anótala aquí para que el inventario se sume solo."),
        step("nav.1", kFirstTour, "/venta", "Vender",
             "Elige los productos y cobra. Desde esta pestaña vendes siempre."),
        step("sale.scan", kFirstTour, "/venta", "Buscar o escanear",
             "Escribe el nombre o escanea el código de barras. Al añadir productos aparece abajo el carrito "
             "con el botón Cobrar."),
        step("nav.2", kFirstTour, "/productos", "Productos",
             "Todo lo que vendes, con su precio y cuánto tienes."),
        step("prod.add", kFirstTour, "/productos", "Agregar producto",
             "Crea un producto nuevo con su nombre, precio y cantidad. También puedes escanear su código."),
        step("nav.3", kFirstTour, "/ventas", "Mis ventas",
             "El historial de lo vendido. Aquí revisas o corriges una venta."),
        step(
            "nav.atajos", kTourV23, "/inicio", "Atajos de teclado",
            "En la computadora no hace falta el ratón: V para vender, I inicio, P productos, H tus ventas, N "
            "tu negocio. En Vender, / busca y Ctrl Enter cobra. Pulsa ? para ver todos."),
        step("nav.4", kFirstTour, "/mas", "Mi negocio",
             "Aquí está lo demás: monedas, costo, usuarios, catálogo y la ayuda."),
        step("more.catalogo", kTourV23, "/mas/grupo/negocio", "Catálogo en línea",
             "Un enlace con tus productos, foto y precio. Tus clientes lo abren en el teléfono o en la PC, "
             "sin "
             "instalar nada."),
        step("more.setup", kTourV23, "/mas/ajustes/soporte", "Configura tu negocio",
             "Te lleva paso a paso por las monedas, el catálogo, el costo y las categorías. Puedes repetirlo "
             "cuando quieras."),
        step("help.whatsapp", kTourV23, "/mas/ayuda", "Escríbenos por WhatsApp",
             "Si algo no te queda claro, aquí nos escribes y te respondemos."),
    };
    return steps;
}

// Taken from the list itself, so a step added with a higher version raises the result; with the
// present steps it is 2300.
int tourVersion() {
    int highest = 0;
    for (const TourStep& each : tourSteps())
        highest = std::max(highest, each.version);
    return highest;
}

// Text that is not a whole number, or does not fit an int, is treated like a missing record. An
// existing user then gets 2299, which leaves the four steps of version 2300, while a new user gets
// 0 and sees all thirteen.
int seenOrDefault(const std::optional<QString>& stored, bool existingUser) {
    if (stored) {
        bool ok = false;
        const int seen = stored->trimmed().toInt(&ok, 10);
        if (ok)
            return seen;
    }
    return existingUser ? kTourBaseline : 0;
}

// The comparison is strict: a user who has seen 2300 gets an empty list until a step with a higher
// version is added.
QList<TourStep> stepsToShow(int seen) {
    QList<TourStep> shown;
    for (const TourStep& each : tourSteps())
        if (each.version > seen)
            shown << each;
    return shown;
}

QString tourSeenKey(const QString& userId) {
    return kv::tourSeen(userId).name();
}

QString tourBuildKey(const QString& userId) {
    return kv::tourBuild(userId).name();
}

const QStringList& tourTabRoots() {
    static const QStringList roots{QStringLiteral("/inicio"), QStringLiteral("/venta"),
                                   QStringLiteral("/productos"), QStringLiteral("/ventas"),
                                   QStringLiteral("/mas")};
    return roots;
}

// Matches the whole path, so "/mas" is a root but "/mas/ayuda" is not.
bool isTourTabRoot(const QString& path) {
    return tourTabRoots().contains(path);
}

} // namespace verallo
