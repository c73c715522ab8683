#pragma once

#include <QMargins>

class QWidget;

namespace verallo {

// `child` inside a plain box that keeps `margins` around it.
QWidget* padded(QWidget* child, QMargins margins);

} // namespace verallo
