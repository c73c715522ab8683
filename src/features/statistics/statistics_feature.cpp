#include "features/statistics/statistics_feature.h"

#include "app/root/app_registry.h"
#include "features/statistics/ui/my_numbers_screen.h"

namespace verallo {

void registerStatisticsFeature(AppRegistry& app) {
    app.screens.add(QStringLiteral("/mas/mis-numeros"),
                    [](ProviderContainer& container, const RouteMatch& match) -> QWidget* {
                        return new MyNumbersScreen(container, match.query(QStringLiteral("tab")));
                    });
}

} // namespace verallo
