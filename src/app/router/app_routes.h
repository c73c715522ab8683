#pragma once

#include "app/router/router.h"
#include "core/providers.h"
#include "core/state/state.h"

#include <QObject>

#include <optional>

namespace verallo {

// What the top-level redirect looks at.
struct RedirectState {
    std::optional<QString> userId;
    AsyncValue<std::optional<Membership>> membership = AsyncValue<std::optional<Membership>>::loading();
    // Nothing while the check has not answered.
    std::optional<bool> isPlatformAdmin;
    // The root is still settling the session (forgetting it, clearing the last user's caches).
    bool held = false;
};

// While held, a signed-in user stays on the loading page. Holds nest.
class RouteHold : public Notifier<int> {
public:
    RouteHold() : Notifier(0) {}
    void hold() { setState(state() + 1); }
    void release() { setState(state() > 0 ? state() - 1 : 0); }
    bool isHeld() const { return state() > 0; }
};

extern const NotifierProvider<RouteHold> routeHoldProvider;

// Where the sign-in and membership state sends the matched location `path`; nothing to let it pass.
std::optional<QString> appRedirect(const QString& path, const RedirectState& state);

struct AppRegistry;

// The application's table, every pattern written once: top-level pages, redirecting routes and the shell of
// six branches. Its screens are not attached yet.
std::vector<RouteEntry> appRouteTable();
// The full pattern of every route of the table that shows a screen ("/mas/ajustes/:id").
QStringList appScreenPatterns();
// The table over `container`, with the screens `registry` holds (a placeholder page for a pattern it does
// not fill) and the shell.
std::vector<RouteEntry> appRoutes(ProviderContainer& container, const AppRegistry& registry);
// The router's configuration over `container`: the table, the redirect and the loop limit.
RouterConfig appRouterConfig(ProviderContainer& container);

// Tells the router to run its redirect again whenever the session or the membership changes.
class RouterRefresh : public QObject {
    Q_OBJECT
public:
    explicit RouterRefresh(ProviderContainer& container, QObject* parent = nullptr);

signals:
    void changed();

private:
    ProviderSubscription m_auth;
    ProviderSubscription m_membership;
    ProviderSubscription m_hold;
};

// The one router of the application, made on first read and deleted with the container's values.
extern const Provider<Router*> routerProvider;

} // namespace verallo
