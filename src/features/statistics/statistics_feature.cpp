/*
 * Ties the statistics addresses to the screens that show them. Registering builds no screen: each
 * entry stores a function that makes a new widget from the container and the matched route when it
 * is called.
 */
#include "features/statistics/statistics_feature.h"

#include "app/root/app_registry.h"
#include "features/statistics/ui/ipv_screen.h"
#include "features/statistics/ui/my_numbers_screen.h"
#include "features/statistics/ui/product_stats_screen.h"
#include "features/statistics/ui/sellers_screen.h"

namespace verallo {

void registerStatisticsFeature(AppRegistry& app) {
    // The "tab" value of the query is handed to the screen as it was matched.
    app.screens.add(QStringLiteral("/mas/mis-numeros"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        return new MyNumbersScreen(container, match.query(QStringLiteral("tab")));
                    });
    app.screens.add(QStringLiteral("/mas/vendedores"),
                    [](ProviderContainer& container, const RouteMatch&) -> QWidget* {
                        return new SellersScreen(container);
                    });
    app.screens.add(
        QStringLiteral("/mas/ipv"),
        [](ProviderContainer& container, const RouteMatch&) -> QWidget* { return new IpvScreen(container); });
    // One product's figures, from its form or from a row of the ranking.
    app.screens.add(QStringLiteral("/productos/:id/estadisticas"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        return new ProductStatsScreen(container, false, match.param(QStringLiteral("id")),
                                                      match.query(QStringLiteral("nombre")));
                    });
}

} // namespace verallo
