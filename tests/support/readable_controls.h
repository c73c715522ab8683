#pragma once

#include <QStringList>

class QWidget;

namespace verallo::test {

// The controls shown under `root` that a user can reach (Tab stops, and every button, whether or not it
// takes the focus) and a screen reader cannot name: no accessible name, or one with a private-use character
// (an icon font's glyph read out as gibberish). Each as its class, object name and name.
QStringList unreadableControls(QWidget* root);

} // namespace verallo::test
