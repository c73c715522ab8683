#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

// The tutorial route to open once per installed build and user ("/tutorial" or "/tutorial?novedades=1"),
// or nothing.
QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer& container);
// Starts the guided tour's unseen steps when the application rests on a root location.
QCoro::Task<> maybeStartTour(ProviderContainer& container, bool tutorialDone);
// Opens the help topic `topic` over the page of `context`; nothing for an unknown topic. Every screen reaches
// it through the app layer's showHelpTopic.
void openHelpTopic(QWidget* context, ProviderContainer& container, const QString& topic);

// Raises notices from realtime events, data changes and a periodic check while watched.
extern const Provider<bool> alertWatcherProvider;

} // namespace verallo
