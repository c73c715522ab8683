#include "features/shifts/ui/shift_widgets.h"

#include "app/theme/theme_changes.h"
#include "app/ui/text_block.h"

#include <QHBoxLayout>
#include <QLabel>

namespace verallo {

QLabel* iconLabel(VrIcon icon, int size, const ThemeColor& color) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, VrIcons::font(size), color);
    label->setText(icon.text());
    return label;
}

QHBoxLayout* cardHeading(VrIcon icon, const ThemeColor& color, const QString& title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, 24, color));
    row->addWidget(new TextBlock(title, withWeight(appTextTheme().titleMedium, 700)), 1);
    return row;
}

} // namespace verallo
