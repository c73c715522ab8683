#pragma once

#include "core/state/state.h"

#include <QString>

#include <memory>

class QWidget;

namespace verallo {

class AppDatabase;
class ScreenIntro;

// Keeps `intro`'s choice in the key-value store of `database` under "intro_hidden:" and the intro's id: the
// stored choice is read once (only "1" hides; no database, no row or an unreadable store show the intro),
// and each choice of the user is written as "1" or "0" (a failed write leaves a log line; the intro keeps
// its state). The reads and writes hold their own share of the database.
void keepInStore(ScreenIntro* intro, std::shared_ptr<AppDatabase> database);

// Opens the help topic `topic` over the page of `context`, through the help the features registered;
// nothing without it or for an unknown topic.
void showHelpTopic(QWidget* context, ProviderContainer& container, const QString& topic);

// Keeps `intro`'s choice in the store of `container`'s database, and opens its help topic when asked.
void bindScreenIntro(ScreenIntro* intro, ProviderContainer& container);

} // namespace verallo
