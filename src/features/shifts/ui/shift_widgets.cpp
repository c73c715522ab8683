/*
 * Builds the heading row of a shift card as a bare layout, which has no owner until the caller
 * adds it to a layout of its own.
 */
#include "features/shifts/ui/shift_widgets.h"

#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>

namespace verallo {

QHBoxLayout* cardHeading(VrIcon icon, const ThemeColor& color, const QString& title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, 24, color));
    row->addWidget(new TextBlock(title, withWeight(appTextTheme().titleMedium, 700)), 1);
    return row;
}

} // namespace verallo
