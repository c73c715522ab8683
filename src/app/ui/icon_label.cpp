/*
 * Makes an unparented label that shows one font glyph, as plain text so it is not parsed as
 * markup.
 */
#include "app/ui/icon_label.h"

#include "app/theme/theme_changes.h"

#include <QLabel>

namespace verallo {

QLabel* iconLabel(VrIcon icon, int size, const ThemeColor& color) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, VrIcons::font(size), color);
    label->setText(icon.text());
    return label;
}

} // namespace verallo
