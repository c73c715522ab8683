/*
 * Builds the application's route table, gives a screen to each page route that lacks one, and
 * decides by redirect which page the session may see. appRouteTable yields bare routes; appRoutes
 * walks them with forEachScreenRoute and fills in builders from the registry, with AdminGate
 * around administration screens. The configured redirect reads the providers into a RedirectState
 * and hands it to appRedirect, which has no side effects. routerProvider joins these parts, and
 * RouterRefresh makes the redirect run again when the session, the membership or the hold changes.
 * Container and registry hooks are kept by pointer, so they must outlive the router.
 */
#include "app/router/app_routes.h"

#include "app/root/app_registry.h"
#include "app/router/placeholder_page.h"
#include "app/shell/shell.h"
#include "app/state/provider_watcher.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/logging/log.h"

#include <QPointer>
#include <QStackedLayout>

namespace verallo {

namespace {

// Path parameters are checked before they reach a screen, and through it a procedure or a storage path.
const QString kIdFormat = QStringLiteral("[A-Za-z0-9_-]{1,64}");
// An invitation code comes as people type and paste it (spaces, dashes, lower case); the join screen keeps
// only its letters and digits before any use.
const QString kCodeFormat = QStringLiteral("[^\\x{0000}-\\x{001f}\\x{007f}]{1,64}");
// Unlike the code format, this one also refuses "/" and allows up to 80 characters.
const QString kTitleFormat = QStringLiteral("[^\\x{0000}-\\x{001f}\\x{007f}/]{1,80}");

// The redirect targets repeat paths that appRouteTable writes out itself. Change both together, or
// appRedirect sends users to a location with no route.
const QString kLogin = QStringLiteral("/login");
const QString kLoading = QStringLiteral("/cargando");
const QString kNoData = QStringLiteral("/sin-datos");
const QString kWelcome = QStringLiteral("/bienvenida");
const QString kHome = QStringLiteral("/inicio");

// An administration screen opens only once the platform-administrator check said yes; until it answers the
// loader stands in its place, and a "no" sends the router through its redirect again.
class AdminGate : public QWidget {
public:
    // The loader goes into the layout before the first update(), because that call may already
    // find an answer and put the real screen in front of it.
    AdminGate(ProviderContainer& container, const FutureProvider<bool>* check, ScreenBuilder builder,
              RouteMatch match)
        : m_watch(container, this, [this] { update(); }), m_check(check), m_builder(std::move(builder)),
          m_match(std::move(match)) {
        setObjectName(QStringLiteral("adminGate"));
        m_layout = new QStackedLayout(this);
        m_layout->addWidget(makeLoadingPage());
        update();
    }

    bool opened() const { return m_opened; }

private:
    void update() {
        // Opening is one-way: after the screen is built, later notifications from the watched
        // check change nothing here.
        if (m_opened)
            return;
        if (m_check) {
            const auto admin = m_watch.watch(*m_check);
            // Without a value the gate neither opens nor redirects; the watch calls update() again
            // when the check changes.
            if (admin.isLoading() || !admin.hasValue())
                return;
            if (admin.value()) {
                // Set before the builder runs, so a notification arriving while the screen is
                // being built returns at once and cannot build a second one.
                m_opened = true;
                QWidget* screen = m_builder(m_watch.container(), m_match);
                m_layout->addWidget(screen);
                m_layout->setCurrentWidget(screen);
                return;
            }
        }
        // Reached when the answer is no or when no check is registered. The redirect treats both
        // as "not an administrator" and leads to "/inicio", so the gate itself never navigates.
        m_watch.container().read(routerProvider)->refresh();
    }

    ProviderWatcher m_watch;
    const FutureProvider<bool>* m_check;
    ScreenBuilder m_builder;
    RouteMatch m_match;
    QStackedLayout* m_layout = nullptr;
    bool m_opened = false;
};

bool isAdministration(const QString& path) {
    // The closing slash is part of the test: "/admin/estadisticas" matches, while "/admin" alone
    // or "/administrar" does not.
    return path.startsWith(QStringLiteral("/admin/"));
}

// The screen of `pattern`: the registered one, else the placeholder; administration screens behind the gate.
RouteBuilder screen(ProviderContainer& container, const AppRegistry& registry, const QString& pattern) {
    ScreenBuilder builder = registry.screens.builderFor(pattern);
    // The fallback captures its own copy of the pattern, since the builder runs long after this
    // function has returned.
    if (!builder)
        builder = [pattern](ProviderContainer&, const RouteMatch& match) -> QWidget* {
            return new PlaceholderPage(pattern, match.location);
        };
    ProviderContainer* scope = &container;
    if (isAdministration(pattern)) {
        // The check is taken from the registry now, while the table is being built, so the hook
        // has to be set before appRoutes runs. The redirect, by contrast, looks it up at each run.
        const FutureProvider<bool>* check = registry.hooks.platformAdmin;
        return [scope, check, builder](const RouteMatch& match) -> QWidget* {
            return new AdminGate(*scope, check, builder, match);
        };
    }
    return [scope, builder](const RouteMatch& match) { return builder(*scope, match); };
}

QString fullPattern(const QString& parent, const QString& path) {
    // An absolute path ignores its parent; a relative one is appended, so "/mas" and "ajustes/:id"
    // give "/mas/ajustes/:id".
    if (path.startsWith(u'/'))
        return path;
    return parent + u'/' + path;
}

// Visits `route` and its children that show a screen the table does not build itself, with their full
// patterns.
template <typename F> void forEachScreenRoute(Route& route, const QString& parent, F& visit) {
    const QString pattern = fullPattern(parent, route.path);
    // Redirecting routes and routes with a builder of their own are passed over, but their
    // children are still visited. The visitor gets the route by reference and may fill it in
    // place.
    if (!route.redirect && !route.builder)
        visit(route, pattern);
    for (Route& child : route.routes)
        forEachScreenRoute(child, pattern, visit);
}

template <typename F> void forEachScreenRoute(std::vector<RouteEntry>& table, F visit) {
    for (RouteEntry& entry : table) {
        if (auto* route = std::get_if<Route>(&entry)) {
            forEachScreenRoute(*route, QString(), visit);
            continue;
        }
        // Branches carry absolute paths, so they start from an empty parent just as top-level
        // routes do.
        for (Route& branch : std::get<ShellRoute>(entry).branches)
            forEachScreenRoute(branch, QString(), visit);
    }
}

Route page(const char* path, std::vector<Route> children = {}) {
    return Route::page(QString::fromUtf8(path), {}, std::move(children));
}

Route numbersTab(const char* path, const char* tab) {
    // The old-style page becomes a tab of the numbers page: "gastos" with tab "ganancias" leads to
    // "/mas/mis-numeros?tab=ganancias".
    return Route::redirectTo(QString::fromUtf8(path),
                             QStringLiteral("/mas/mis-numeros?tab=") + QString::fromUtf8(tab));
}

std::vector<Route> moreChildren() {
    // Paths here are relative to "/mas". A route added without a leading slash gets its full
    // pattern from fullPattern, and that full pattern is the key under which its screen is looked
    // up.
    std::vector<Route> routes;
    for (const char* path : {"historial", "sincronizacion", "plataforma", "personalizar", "monedas", "tasa",
                             "usuarios", "configuracion", "impresora", "legal", "cuenta", "comentarios"})
        routes.push_back(page(path));
    routes.push_back(numbersTab("estadisticas", "ventas"));
    for (const char* path : {"vendedores", "turno", "ipv", "asistente", "precios", "costo"})
        routes.push_back(page(path));
    routes.push_back(numbersTab("mi-dia", "hoy"));
    routes.push_back(page("clientes", {page(":id").withFormat(QStringLiteral("id"), kIdFormat)}));
    for (const char* path : {"comisiones", "mi-salario"})
        routes.push_back(page(path));
    routes.push_back(page("proveedores", {page(":id").withFormat(QStringLiteral("id"), kIdFormat)}));
    for (const char* path : {"ayuda", "que-hacer", "novedades", "letra", "alertas"})
        routes.push_back(page(path));
    routes.push_back(numbersTab("resumen-mensual", "mes"));
    routes.push_back(numbersTab("productos-estadisticas", "productos"));
    for (const char* path : {"mermas", "por-cobrar"})
        routes.push_back(page(path));
    routes.push_back(numbersTab("gastos", "ganancias"));
    routes.push_back(page("mis-numeros").keyedBy(queryKey(QStringLiteral("tab"))));
    // One route with two segments, not a parent and a child, so the table holds no page for
    // "/mas/grupo" itself.
    routes.push_back(page("grupo/:id").withFormat(QStringLiteral("id"), kIdFormat));
    routes.push_back(page("ajustes/:id").withFormat(QStringLiteral("id"), kIdFormat));
    routes.push_back(page("exportar"));
    routes.push_back(page("catalogo", {page("personalizar"), page("entrega")}));
    routes.push_back(page("pedidos"));
    routes.push_back(page("avisos"));
    routes.push_back(page("pronto/:titulo").withFormat(QStringLiteral("titulo"), kTitleFormat));
    return routes;
}

QWidget* buildAppShell(ProviderContainer& container, const AppHooks& hooks, Router& router,
                       QWidget* branches) {
    ShellServices services;
    ProviderContainer* scope = &container;
    // Without a hook, afterFirstFrame stays empty. The work receives the shell as a QPointer,
    // which turns null if the shell is destroyed in the meantime.
    if (auto work = hooks.afterFirstShellFrame)
        services.afterFirstFrame = [scope, work](QPointer<QWidget> shell) {
            fireAndForget(work(shell, *scope), lcApp(), QStringLiteral("the work after the first frame"));
        };
    return buildShell(router, branches, std::move(services));
}

} // namespace

std::optional<QString> appRedirect(const QString& path, const RedirectState& state) {
    // Answering with the current path would redirect it to itself, so being on the target already
    // counts as passing. Signed out, "/inicio" gives "/login", and "/login" then gives nothing.
    const auto to = [&path](const QString& target) -> std::optional<QString> {
        if (path == target)
            return std::nullopt;
        return target;
    };
    // This rule stands first so that invitations and the legal text open in every state, even
    // signed out or while the session is held.
    if (path.startsWith(QStringLiteral("/unirse/")) || path == QStringLiteral("/legal"))
        return std::nullopt;
    if (!state.userId)
        return to(kLogin);
    // The rules go from least to most settled. Error and value are looked at only after loading is
    // over, so a membership still on its way shows neither the error page nor the welcome page.
    if (state.held || state.membership.isLoading())
        return to(kLoading);
    if (state.membership.hasError())
        return to(kNoData);
    // Two cases meet here: no value at all, and a value that says the user has no membership.
    if (!state.membership.hasValue() || !state.membership.value())
        return to(kWelcome);
    // An empty optional does not compare equal to false, so an unanswered check lets the location
    // pass and AdminGate shows the loader meanwhile.
    if (path.startsWith(QStringLiteral("/admin/")) && state.isPlatformAdmin == false)
        return kHome;
    // A member has no more use for the entry pages. Only the current path is known here, so
    // someone who waited on "/cargando" continues at "/inicio".
    if (path == kLogin || path == kLoading || path == kWelcome || path == kNoData)
        return kHome;
    return std::nullopt;
}

std::vector<RouteEntry> appRouteTable() {
    std::vector<RouteEntry> routes;
    routes.emplace_back(page("/login"));
    routes.emplace_back(page("/legal"));
    routes.emplace_back(page("/sin-datos"));
    routes.emplace_back(page("/unirse/:code").withFormat(QStringLiteral("code"), kCodeFormat));
    routes.emplace_back(
        Route::redirectTo(QStringLiteral("/configuracion"), QStringLiteral("/mas/configuracion")));
    // The news and the general tutorial are two pages of one route.
    routes.emplace_back(page("/tutorial").keyedBy(queryKey(QStringLiteral("novedades"))));
    for (const char* path :
         {"/novedades", "/configuracion-inicial", "/ubicacion-obligatoria", "/asistente-inicial",
          "/bienvenida", "/admin/comentarios", "/admin/estadisticas"})
        routes.emplace_back(page(path));
    // This route brings its own builder, so forEachScreenRoute skips it: it is absent from
    // appScreenPatterns and appRoutes leaves it as it is.
    routes.emplace_back(
        Route::page(QStringLiteral("/cargando"), [](const RouteMatch&) { return makeLoadingPage(); }));

    ShellRoute shell;
    shell.branches.push_back(page("/inicio"));
    shell.branches.push_back(page("/venta"));
    // The id format also accepts the word "nuevo", so the two patterns overlap; the fixed one is
    // listed before ":id". The same holds for "recibir" and "conteo" below.
    shell.branches.push_back(page(
        "/productos",
        {page("nuevo"), page(":id", {page("estadisticas")}).withFormat(QStringLiteral("id"), kIdFormat)}));
    shell.branches.push_back(page("/inventario", {page("recibir"), page("conteo"),
                                                  page(":id").withFormat(QStringLiteral("id"), kIdFormat)}));
    shell.branches.push_back(page("/mas", moreChildren()));
    shell.branches.push_back(page("/ventas"));
    routes.emplace_back(std::move(shell));
    return routes;
}

QStringList appScreenPatterns() {
    // Works on a table of its own that is thrown away afterwards, so no container or registry is
    // needed to list the patterns.
    std::vector<RouteEntry> table = appRouteTable();
    QStringList patterns;
    forEachScreenRoute(table, [&patterns](Route&, const QString& pattern) { patterns << pattern; });
    return patterns;
}

std::vector<RouteEntry> appRoutes(ProviderContainer& c, const AppRegistry& registry) {
    std::vector<RouteEntry> routes = appRouteTable();
    // The references captured here are used only during this call. What stays in the routes are
    // the pointers and copies that screen() captures.
    forEachScreenRoute(routes, [&c, &registry](Route& route, const QString& pattern) {
        route.builder = screen(c, registry, pattern);
    });
    ProviderContainer* scope = &c;
    const AppHooks* hooks = &registry.hooks;
    for (RouteEntry& entry : routes)
        if (auto* shell = std::get_if<ShellRoute>(&entry))
            shell->builder = [scope, hooks](Router& router, QWidget* branches) {
                return buildAppShell(*scope, *hooks, router, branches);
            };
    return routes;
}

RouterConfig appRouterConfig(ProviderContainer& container) {
    RouterConfig config;
    config.routes = appRoutes(container, appRegistry());
    ProviderContainer* scope = &container;
    config.redirect = [scope](const Location& location) {
        // The rules see the path the routes match: an encoded "/%61dmin/..." is an administration page.
        const QString path = location.decodedPath().value_or(location.path());
        RedirectState state;
        state.userId = scope->read(currentUserIdProvider);
        // Signed out, the membership keeps its default of loading. That does no harm, because
        // appRedirect tests the user first and never gets to it.
        if (state.userId) {
            state.membership = scope->read(membershipProvider);
            state.held = scope->read(routeHoldProvider) > 0;
        }
        // The administrator check is asked only when an administration screen is opened.
        if (state.userId && isAdministration(path)) {
            const FutureProvider<bool>* check = appRegistry().hooks.platformAdmin;
            // No registered check means nobody is an administrator. A check without an answer
            // leaves the field empty instead, which is the case AdminGate waits on.
            if (!check) {
                state.isPlatformAdmin = false;
            } else if (const auto admin = scope->read(*check); !admin.isLoading() && admin.hasValue()) {
                state.isPlatformAdmin = admin.value();
            }
        }
        return appRedirect(path, state);
    };
    config.redirectLimit = 5;
    return config;
}

RouterRefresh::RouterRefresh(ProviderContainer& container, QObject* parent) : QObject(parent) {
    // The new values are ignored, since the redirect reads the providers afresh. The administrator
    // check has no listener here; AdminGate watches it and refreshes the router itself.
    m_auth = container.listen(authStateProvider, [this](const AsyncValue<AuthState>&) { emit changed(); });
    m_membership = container.listen(membershipProvider,
                                    [this](const AsyncValue<std::optional<Membership>>&) { emit changed(); });
    m_hold = container.listen(routeHoldProvider, [this](int) { emit changed(); });
}

const NotifierProvider<RouteHold> routeHoldProvider{"routeHold",
                                                    [](Ref&) { return std::make_unique<RouteHold>(); }};

const Provider<Router*> routerProvider{"router", [](Ref& ref) -> Router* {
                                           ProviderContainer& container = ref.container();
                                           auto* router = new Router(appRouterConfig(container));
                                           router->setObjectName(QStringLiteral("appRouter"));
                                           // The router is the parent, so the refresher and its
                                           // subscriptions go away together with it.
                                           auto* refresh = new RouterRefresh(container, router);
                                           QObject::connect(refresh, &RouterRefresh::changed, router,
                                                            &Router::refresh);
                                           // The pointer clears itself if the router is destroyed
                                           // elsewhere first; deleting null then does nothing,
                                           // which rules out a double delete.
                                           QPointer<Router> owned(router);
                                           ref.onDispose([owned] { delete owned.data(); });
                                           return router;
                                       }};

} // namespace verallo
