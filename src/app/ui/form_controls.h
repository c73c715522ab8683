#pragma once

#include "app/theme/theme.h"
#include "app/ui/plain_label.h"

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

namespace verallo {

// Small parts of forms: the account screens and the cash shift's sheets use them.

// A check box with `text` beside it, wrapping on narrow widths; a click on the text toggles the box.
QCheckBox* checkBox(const QString& text, QWidget*& row);
// A quiet text action: compact and centred.
class KeyButton;
KeyButton* textButton(const QString& label);

} // namespace verallo
