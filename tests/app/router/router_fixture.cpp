/*
 * Builds a Router over a small made-up table whose screens are plain labels. A label's object name
 * tells which route matched and its text tells what the route received, so tests can check
 * matching without real screens. Along the way the fixture counts builds and route redirects and
 * records each location handed to the global rule.
 */
#include "app/router/router_fixture.h"

#include <QCoreApplication>
#include <QLabel>

namespace verallo::test {

namespace {

// For /paso/7 with param "n" the text is "n=7". A query parameter that is absent shows as <nada>,
// which keeps it apart from one that is present but empty.
QString describe(const RouteMatch& match, const QString& param, const QString& query) {
    QStringList parts;
    if (!param.isEmpty())
        parts << param + u'=' + match.param(param);
    if (!query.isEmpty())
        parts << query + u'=' + match.query(query).value_or(QStringLiteral("<nada>"));
    return parts.join(u' ');
}

} // namespace

// The router goes first, while the counters its callbacks write to still exist; the flush then
// deletes the widgets it left to deleteLater().
RouterTest::~RouterTest() {
    router.reset();
    flushDeletes();
}

RouterConfig RouterTest::config() {
    // The names are captured by value because the factories run long after config() has returned.
    // The label has no parent, so the caller takes ownership.
    auto screen = [this](const QString& name, const QString& param = {}, const QString& query = {}) {
        return [this, name, param, query](const RouteMatch& match) -> QWidget* {
            ++builds[name];
            auto* label = new QLabel(describe(match, param, query));
            label->setObjectName(name);
            return label;
        };
    };
    auto redirect = [this](QString target) {
        return [this, target](const RouteMatch&) -> std::optional<QString> {
            ++routeRedirects;
            return target;
        };
    };
    // /bucle-a and /bucle-b point at each other to give tests an endless redirect. The pattern
    // ":id" would also match "nuevo", so that pair checks that the fixed name wins.
    RouterConfig config;
    config.routes = {
        Route::page("/login", screen("login")),
        Route::page("/unirse/:code", screen("join", "code")),
        Route::redirecting("/configuracion", redirect("/mas/configuracion")),
        Route::page("/tutorial", screen("tutorial", {}, "novedades")),
        Route::page("/cargando", screen("loading")),
        Route::page("/paso/:n", screen("step", "n")).withFormat("n", "[0-9]{1,3}"),
        Route::redirecting("/bucle-a", redirect("/bucle-b")),
        Route::redirecting("/bucle-b", redirect("/bucle-a")),
        ShellRoute{{
                       Route::page("/inicio", screen("dashboard")),
                       Route::page("/venta", screen("sale")),
                       Route::page("/productos", screen("products"),
                                   {Route::page("nuevo", screen("productNew")),
                                    Route::page(":id", screen("productForm", "id"))}),
                       Route::page(
                           "/mas", screen("more", {}, "seccion"),
                           {Route::page("configuracion", screen("settings")),
                            Route::redirecting("gastos", redirect("/mas/mis-numeros?tab=ganancias")),
                            Route::page("mis-numeros", screen("numbers", {}, "tab")).keyedBy(queryKey("tab")),
                            Route::page("grupo/:id", screen("group", "id")),
                            Route::page("catalogo", screen("catalog"),
                                        {Route::page("entrega", screen("delivery"))})}),
                   },
                   {}},
    };
    // Looks up rule on each call, so a test can set or change it after start(). The location is
    // recorded first, even when no rule is set.
    config.redirect = [this](const Location& location) -> std::optional<QString> {
        seenByRule << location.toString();
        return rule ? rule(location) : std::nullopt;
    };
    return config;
}

// A second call replaces the router, and references to the earlier one are then invalid.
Router& RouterTest::start() {
    router = std::make_unique<Router>(config());
    return *router;
}

QString RouterTest::shownName() const {
    QWidget* screen = router->currentScreen();
    if (!screen)
        return {};
    return screen->objectName() == QStringLiteral("routerErrorPage") ? QStringLiteral("error")
                                                                     : screen->objectName();
}

// The table's screens are labels themselves; for any other widget, such as the error page, the
// text comes from a label found inside it.
QString RouterTest::shownText() const {
    QWidget* screen = router->currentScreen();
    if (auto* label = qobject_cast<QLabel*>(screen))
        return label->text();
    auto* inner = screen ? screen->findChild<QLabel*>() : nullptr;
    return inner ? inner->text() : QString();
}

// Asks for deferred deletions by type, because processEvents() alone does not carry them out here.
void RouterTest::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace verallo::test
