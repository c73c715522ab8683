#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace verallo::test {

// The controls shown under `root` that a user can reach (Tab stops, and every button, whether or not it
// takes the focus; not what holds others, as a dialog, a page or a list) and a screen reader cannot name: no
// accessible name, or one with a private-use character (an icon font's glyph read out as gibberish). Each as
// its class, object name and name.
QStringList unreadableControls(QWidget* root);

// Checks that unreadableControls(root) finds none, each failure named with `name`.
void expectNamedControls(QWidget* root, const QString& name);

} // namespace verallo::test
