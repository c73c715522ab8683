#include "features/shifts/ui/shift_widgets.h"

#include "app/theme/theme_changes.h"
#include "app/ui/focus_stops.h"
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

namespace {

// `area` and what it holds that Tab may stop at, in the window's current order (read from the window: `area`
// itself need not stand before what it holds).
QList<QWidget*> tabTargets(QWidget* area) {
    const auto takesTab = [](QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); };
    QList<QWidget*> targets;
    QWidget* window = area->window();
    for (QWidget* w = window;;) {
        if ((w == area || area->isAncestorOf(w)) && takesTab(w))
            targets << w;
        w = w->nextInFocusChain();
        if (!w || w == window)
            break;
    }
    return targets;
}

} // namespace

void chainTabs(const QList<QWidget*>& areas) {
    QList<QWidget*> order;
    for (QWidget* area : areas)
        if (area)
            order << tabTargets(area);
    if (!order.isEmpty())
        chainAfter(order.first(), order.mid(1));
}

} // namespace verallo
