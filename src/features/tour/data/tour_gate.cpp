/*
 * Decides whether the tutorial should open by comparing the installed build with the one stored in
 * the database for the signed-in user. The checks on build, location and user come first and end
 * the coroutine before the database is read. Past them, the new build is written before a route is
 * returned, so a second call finds it recorded.
 */
#include "features/tour/data/tour_gate.h"

#include "app/root/app_registry.h"
#include "app/router/app_routes.h"
#include "app/router/location.h"
#include "app/router/router.h"
#include "core/config/env.h"
#include "core/database/app_database.h"
#include "core/providers.h"
#include "features/tour/data/tour_steps.h"

namespace verallo {

namespace {

std::optional<int> decimal(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

const Provider<std::optional<int>> installedBuildProvider{
    "installedBuild", [](Ref&) -> std::optional<int> { return Env::buildNumber(); }};

QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer& container) {
    const std::optional<int> installed = container.read(installedBuildProvider);
    if (!installed)
        co_return std::nullopt;
    const Router* router = container.read(routerProvider);
    const QString path = router ? Location::parse(router->currentLocation()).path() : QString();
    if (path == QLatin1String("/login") || path.startsWith(QLatin1String("/venta")))
        co_return std::nullopt;
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    if (!userId)
        co_return std::nullopt;
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    const QString uid = *userId;
    const std::optional<int> stored = decimal(co_await db->getValue(tourBuildKey(uid)));
    const auto& tutorialKey = appRegistry().hooks.tutorialKey;
    // With no tutorialKey hook set, the user counts as not having seen the tutorial and gets the
    // plain route.
    const bool tutorialSeen = tutorialKey && (co_await db->getValue(tutorialKey(uid))).has_value();
    // With 12 stored, builds 11 and 12 stay silent and 13 goes on; a missing or unreadable record
    // goes on too.
    if (stored && *stored >= *installed)
        co_return std::nullopt;
    co_await db->setValue(tourBuildKey(uid), QString::number(*installed));
    co_return tutorialSeen ? QStringLiteral("/tutorial?novedades=1") : QStringLiteral("/tutorial");
}

} // namespace verallo
