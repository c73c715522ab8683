#pragma once

#include "app/theme/theme.h"
#include "app/ui/plain_label.h"

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace verallo {

// Small building blocks shared by the account screens.

// A check box with `text` beside it, wrapping on narrow widths; a click on the text toggles the box.
QCheckBox* checkBox(const QString& text, QWidget*& row);
// A quiet text action: compact and centred.
class KeyButton;
KeyButton* textButton(const QString& label);

} // namespace verallo
