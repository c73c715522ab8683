#include "features/notices/data/guidance.h"

#include "app/state/intro_store.h"
#include "app/ui/screen_intro.h"
#include "core/providers.h"

namespace verallo {

QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer&) {
    co_return std::nullopt;
}

QCoro::Task<> maybeStartTour(ProviderContainer&, bool) {
    co_return;
}

void showHelpTopic(QWidget*, const QString&) {}

void bindScreenIntro(ScreenIntro* intro, ProviderContainer& container) {
    keepInStore(intro, container.read(databaseProvider));
    QObject::connect(intro, &ScreenIntro::helpTopicRequested, intro,
                     [intro](const QString& topic) { showHelpTopic(intro, topic); });
}

} // namespace verallo
