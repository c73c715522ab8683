#include "app/router/app_routes.h"

#include "app/messages/message_bar.h"
#include "app/router/placeholder_screens.h"
#include "app/shell/shell.h"
#include "app/state/provider_watcher.h"
#include "app/ui/verallo_loader.h"
#include "features/account/platform_admin.h"

#include <QPointer>
#include <QStackedLayout>

namespace verallo {

namespace {

// Path parameters are checked before they reach a screen, and through it a procedure or a storage path.
const QString kIdFormat = QStringLiteral("[A-Za-z0-9_-]{1,64}");
const QString kCodeFormat = QStringLiteral("[A-Za-z0-9_-]{1,64}");
const QString kTitleFormat = QStringLiteral("[^\\x{0000}-\\x{001f}\\x{007f}/]{1,80}");

const QString kLogin = QStringLiteral("/login");
const QString kLoading = QStringLiteral("/cargando");
const QString kNoData = QStringLiteral("/sin-datos");
const QString kWelcome = QStringLiteral("/bienvenida");
const QString kHome = QStringLiteral("/inicio");

// An administration screen opens only once the platform-administrator check said yes; until it answers the
// loader stands in its place, and a "no" sends the router through its redirect again.
class AdminGate : public QWidget {
public:
    AdminGate(ProviderContainer& container, ScreenBuilder builder, RouteMatch match)
        : m_watch(container, this, [this] { update(); }), m_builder(std::move(builder)),
          m_match(std::move(match)) {
        setObjectName(QStringLiteral("adminGate"));
        m_layout = new QStackedLayout(this);
        m_layout->addWidget(makeLoadingPage());
        update();
    }

    bool opened() const { return m_opened; }

private:
    void update() {
        if (m_opened)
            return;
        const auto admin = m_watch.watch(isPlatformAdminProvider);
        if (admin.isLoading() || !admin.hasValue())
            return;
        if (admin.value()) {
            m_opened = true;
            QWidget* screen = m_builder(m_watch.container(), m_match);
            m_layout->addWidget(screen);
            m_layout->setCurrentWidget(screen);
            return;
        }
        m_watch.container().read(routerProvider)->refresh();
    }

    ProviderWatcher m_watch;
    ScreenBuilder m_builder;
    RouteMatch m_match;
    QStackedLayout* m_layout = nullptr;
    bool m_opened = false;
};

RouteBuilder screen(ProviderContainer& container, const QString& pattern) {
    ScreenBuilder builder = screenFor(pattern);
    ProviderContainer* scope = &container;
    if (pattern.startsWith(QStringLiteral("/admin/")))
        return [scope, builder](const RouteMatch& match) -> QWidget* {
            return new AdminGate(*scope, builder, match);
        };
    return [scope, builder](const RouteMatch& match) { return builder(*scope, match); };
}

Route page(ProviderContainer& c, const QString& pattern, const QString& path,
           std::vector<Route> children = {}) {
    return Route::page(path, screen(c, pattern), std::move(children));
}

Route moreChild(ProviderContainer& c, const QString& path) {
    return page(c, QStringLiteral("/mas/") + path, path);
}

Route numbersTab(const QString& path, const QString& tab) {
    return Route::redirectTo(path, QStringLiteral("/mas/mis-numeros?tab=") + tab);
}

std::vector<Route> moreChildren(ProviderContainer& c) {
    const auto child = [&c](const char* path) { return moreChild(c, QString::fromUtf8(path)); };
    std::vector<Route> routes;
    for (const char* path : {"historial", "sincronizacion", "plataforma", "personalizar", "monedas", "tasa",
                             "usuarios", "configuracion", "impresora", "legal", "cuenta", "comentarios"})
        routes.push_back(child(path));
    routes.push_back(numbersTab(QStringLiteral("estadisticas"), QStringLiteral("ventas")));
    for (const char* path : {"vendedores", "turno", "ipv", "asistente", "precios", "costo"})
        routes.push_back(child(path));
    routes.push_back(numbersTab(QStringLiteral("mi-dia"), QStringLiteral("hoy")));
    for (const char* path : {"clientes", "comisiones", "mi-salario", "proveedores", "ayuda", "que-hacer",
                             "novedades", "letra", "alertas"})
        routes.push_back(child(path));
    routes.push_back(numbersTab(QStringLiteral("resumen-mensual"), QStringLiteral("mes")));
    routes.push_back(numbersTab(QStringLiteral("productos-estadisticas"), QStringLiteral("productos")));
    for (const char* path : {"mermas", "por-cobrar"})
        routes.push_back(child(path));
    routes.push_back(numbersTab(QStringLiteral("gastos"), QStringLiteral("ganancias")));
    routes.push_back(child("mis-numeros").keyedBy(queryKey(QStringLiteral("tab"))));
    routes.push_back(child("grupo/:id").withFormat(QStringLiteral("id"), kIdFormat));
    routes.push_back(child("ajustes/:id").withFormat(QStringLiteral("id"), kIdFormat));
    routes.push_back(child("exportar"));
    routes.push_back(
        page(c, QStringLiteral("/mas/catalogo"), QStringLiteral("catalogo"),
             {page(c, QStringLiteral("/mas/catalogo/personalizar"), QStringLiteral("personalizar")),
              page(c, QStringLiteral("/mas/catalogo/entrega"), QStringLiteral("entrega"))}));
    routes.push_back(child("pedidos"));
    routes.push_back(child("avisos"));
    routes.push_back(child("pronto/:titulo").withFormat(QStringLiteral("titulo"), kTitleFormat));
    return routes;
}

QWidget* buildAppShell(ProviderContainer& container, Router& router, QWidget* branches) {
    ShellServices services;
    services.database = container.read(databaseProvider).get();
    services.showMessage = [](QWidget* context, const QString& text) { showMessage(context, text); };
    return buildShell(router, branches, std::move(services));
}

} // namespace

std::optional<QString> appRedirect(const QString& path, const RedirectState& state) {
    const auto to = [&path](const QString& target) -> std::optional<QString> {
        if (path == target)
            return std::nullopt;
        return target;
    };
    if (path.startsWith(QStringLiteral("/unirse/")) || path == QStringLiteral("/legal"))
        return std::nullopt;
    if (!state.userId)
        return to(kLogin);
    if (state.held || state.membership.isLoading())
        return to(kLoading);
    if (state.membership.hasError())
        return to(kNoData);
    if (!state.membership.hasValue() || !state.membership.value())
        return to(kWelcome);
    if (path.startsWith(QStringLiteral("/admin/")) && state.isPlatformAdmin == false)
        return kHome;
    if (path == kLogin || path == kLoading || path == kWelcome || path == kNoData)
        return kHome;
    return std::nullopt;
}

std::vector<RouteEntry> appRoutes(ProviderContainer& c) {
    const auto top = [&c](const char* path) {
        const QString pattern = QString::fromUtf8(path);
        return page(c, pattern, pattern);
    };
    std::vector<RouteEntry> routes;
    routes.emplace_back(top("/login"));
    routes.emplace_back(top("/legal"));
    routes.emplace_back(top("/sin-datos"));
    routes.emplace_back(top("/unirse/:code").withFormat(QStringLiteral("code"), kCodeFormat));
    routes.emplace_back(
        Route::redirectTo(QStringLiteral("/configuracion"), QStringLiteral("/mas/configuracion")));
    // The news and the general tutorial are two pages of one route.
    routes.emplace_back(top("/tutorial").keyedBy(queryKey(QStringLiteral("novedades"))));
    for (const char* path :
         {"/novedades", "/configuracion-inicial", "/ubicacion-obligatoria", "/asistente-inicial",
          "/bienvenida", "/admin/comentarios", "/admin/estadisticas", "/cargando"})
        routes.emplace_back(top(path));

    ShellRoute shell;
    shell.branches.push_back(top("/inicio"));
    shell.branches.push_back(top("/venta"));
    shell.branches.push_back(page(c, QStringLiteral("/productos"), QStringLiteral("/productos"),
                                  {page(c, QStringLiteral("/productos/nuevo"), QStringLiteral("nuevo")),
                                   page(c, QStringLiteral("/productos/:id"), QStringLiteral(":id"))
                                       .withFormat(QStringLiteral("id"), kIdFormat)}));
    shell.branches.push_back(page(c, QStringLiteral("/inventario"), QStringLiteral("/inventario"),
                                  {page(c, QStringLiteral("/inventario/recibir"), QStringLiteral("recibir")),
                                   page(c, QStringLiteral("/inventario/conteo"), QStringLiteral("conteo")),
                                   page(c, QStringLiteral("/inventario/:id"), QStringLiteral(":id"))
                                       .withFormat(QStringLiteral("id"), kIdFormat)}));
    shell.branches.push_back(page(c, QStringLiteral("/mas"), QStringLiteral("/mas"), moreChildren(c)));
    shell.branches.push_back(top("/ventas"));
    ProviderContainer* scope = &c;
    shell.builder = [scope](Router& router, QWidget* branches) {
        return buildAppShell(*scope, router, branches);
    };
    routes.emplace_back(std::move(shell));
    return routes;
}

RouterConfig appRouterConfig(ProviderContainer& container) {
    RouterConfig config;
    config.routes = appRoutes(container);
    ProviderContainer* scope = &container;
    config.redirect = [scope](const Location& location) {
        RedirectState state;
        state.userId = scope->read(currentUserIdProvider);
        if (state.userId) {
            state.membership = scope->read(membershipProvider);
            state.held = scope->read(routeHoldProvider) > 0;
        }
        // The administrator check is asked only when an administration screen is opened.
        if (state.userId && location.path().startsWith(QStringLiteral("/admin/"))) {
            const auto admin = scope->read(isPlatformAdminProvider);
            if (!admin.isLoading() && admin.hasValue())
                state.isPlatformAdmin = admin.value();
        }
        return appRedirect(location.path(), state);
    };
    config.redirectLimit = 5;
    return config;
}

RouterRefresh::RouterRefresh(ProviderContainer& container, QObject* parent) : QObject(parent) {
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
                                           auto* refresh = new RouterRefresh(container, router);
                                           QObject::connect(refresh, &RouterRefresh::changed, router,
                                                            &Router::refresh);
                                           QPointer<Router> owned(router);
                                           ref.onDispose([owned] { delete owned.data(); });
                                           return router;
                                       }};

} // namespace verallo
