/*
 * Gives fixed results: no tour route, a tour task that ends at once, an empty help call and false.
 */
#include "features/notices/data/guidance.h"

namespace verallo {

QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer&) {
    co_return std::nullopt;
}

QCoro::Task<> maybeStartTour(ProviderContainer&, bool) {
    co_return;
}

void openHelpTopic(QWidget*, ProviderContainer&, const QString&) {}

const Provider<bool> alertWatcherProvider{"alertWatcher", [](Ref&) { return false; }};

} // namespace verallo
