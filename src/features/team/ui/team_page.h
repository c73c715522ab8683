#pragma once

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace verallo {

class ProviderContainer;

// Frames `page` as a team page that can be read again: the hub's bar with `title` and an "Actualizar" button,
// then a column at most `width` wide that scrolls. The button and F5 on the page (the desktop's pull to
// refresh) call `reload`. Gives the column to fill, without margins or spacing of its own.
QVBoxLayout* frameTeamPage(QWidget* page, ProviderContainer& container, const QString& title, int width,
                           std::function<void()> reload);

} // namespace verallo
