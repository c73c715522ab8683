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
    // The shown widgets registered under `id`, in the order they last appeared.
    static QList<QWidget*> targets(const QString& id);
    // The last of them (the one that appeared most recently wins), or null.
    static QWidget* target(const QString& id);
    // The id `widget` was attached with; empty when none.
    static QString idOf(const QWidget* widget);
};

// The dashboard's tiles take part in the tour by their label: "Por cobrar" becomes the step "home.cobrar" and
// "Me llegó mercancía" the step "home.recibir". Attaches `child` under that id and gives it back; any other
// label leaves it as it is.
QWidget* homeTarget(const QString& label, QWidget* child);

} // namespace verallo
