/*
 * Hides widgets at once and leaves their deletion to the event loop, singly or from the front of a
 * layout.
 */
#include "app/ui/retire_widgets.h"

#include <QLayout>
#include <QWidget>

namespace verallo {

void retireWidget(QWidget* widget) {
    if (!widget)
        return;
    widget->setObjectName(QString());
    widget->hide();
    widget->deleteLater();
}

void retireLayoutItems(QLayout* layout, int keep) {
    while (layout->count() > keep) {
        QLayoutItem* item = layout->takeAt(0);
        retireWidget(item->widget());
        // Deleting a widget's layout item leaves the widget itself alive.
        delete item;
    }
}

} // namespace verallo
