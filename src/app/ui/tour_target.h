#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace verallo {

// The guided tour finds what it points at through this table: a widget registered under a step id is listed
// while it is on screen. Several widgets may share an id.
class TourTarget {
public:
    // Lists `widget` under `id` whenever it is shown; it leaves the table when hidden or destroyed.
    static void attach(QWidget* widget, const QString& id);
    // The shown widgets registered under `id`, in registration order.
    static QList<QWidget*> targets(const QString& id);
    // The first of them, or null.
    static QWidget* target(const QString& id);
    // The id `widget` was attached with; empty when none.
    static QString idOf(const QWidget* widget);
};

} // namespace verallo
