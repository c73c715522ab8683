/*
 * Adds menu entries that run a callback when triggered, and marks the danger ones with a property
 * on the action. That property is read back when an entry's style option is filled in, where the
 * text colours are replaced before the style draws it.
 */
#include "app/ui/vr_menu.h"

#include "app/theme/app_colors.h"
#include "app/theme/vr_icons.h"

#include <QStyleOptionMenuItem>

namespace verallo {

namespace {

const char* const kDangerProperty = "vrDanger";

} // namespace

VrMenu::VrMenu(QWidget* parent) : QMenu(parent) {}

QAction* VrMenu::addEntry(const QString& text, std::function<void()> onChosen, VrIcon icon) {
    QAction* action = addAction(text);
    if (!icon.isNull())
        action->setIcon(glyphIcon(icon, 20, AppColors::secondaryLabel()));
    // An empty callback is not connected, since calling it would throw.
    if (onChosen)
        connect(action, &QAction::triggered, this, [onChosen] { onChosen(); });
    return action;
}

QAction* VrMenu::addCheckEntry(const QString& text, bool checked, std::function<void()> onChosen) {
    QAction* action = addEntry(text, std::move(onChosen));
    action->setCheckable(true);
    // Does not run the callback, which listens to triggered and not to toggled.
    action->setChecked(checked);
    return action;
}

QAction* VrMenu::addDangerEntry(const QString& text, std::function<void()> onChosen, VrIcon icon) {
    QAction* action = addAction(text);
    action->setProperty(kDangerProperty, true);
    if (!icon.isNull())
        action->setIcon(glyphIcon(icon, 20, AppColors::danger()));
    if (onChosen)
        connect(action, &QAction::triggered, this, [onChosen] { onChosen(); });
    return action;
}

bool VrMenu::isDanger(const QAction* action) {
    // An action without the property yields an invalid variant, which reads as false.
    return action && action->property(kDangerProperty).toBool();
}

void VrMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    if (!isDanger(action))
        return;
    const QColor danger = AppColors::danger();
    // Styles differ in the role they use for menu text, and a highlighted entry can have its own,
    // so all four are set.
    for (QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        option->palette.setColor(role, danger);
}

} // namespace verallo
