#pragma once

#include <QMargins>

class QWidget;

namespace verallo {

// `child` inside a plain box that keeps `margins` around it.
QWidget* padded(QWidget* child, QMargins margins);

// `child` at most `maxWidth` wide, centred in a box that takes any width.
QWidget* centred(QWidget* child, int maxWidth);

} // namespace verallo
