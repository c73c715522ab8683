#pragma once

#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

class ScreenIntro;

// The tutorial route to open once per installed build and user ("/tutorial" or "/tutorial?novedades=1"),
// or nothing.
QCoro::Task<std::optional<QString>> tourRouteToShow(ProviderContainer& container);
// Starts the guided tour's unseen steps when the application rests on a root location.
QCoro::Task<> maybeStartTour(ProviderContainer& container, bool tutorialDone);
// Opens the help topic `topic` over the page of `context`; nothing for an unknown topic.
void showHelpTopic(QWidget* context, const QString& topic);

// Keeps the user's choice of showing or hiding `intro` in the store, and opens its help topic when asked.
void bindScreenIntro(ScreenIntro* intro, ProviderContainer& container);

} // namespace verallo
