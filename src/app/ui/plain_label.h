#pragma once

#include "app/theme/theme.h"

#include <QString>

class QLabel;
class QWidget;

namespace verallo {

// A label that shows `text` as plain text (never markup), wrapping, in the font and colour of `style`, which
// it takes again from the theme at every change of it.
QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

} // namespace verallo
