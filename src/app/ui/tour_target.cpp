/*
 * Keeps a process-wide table from step ids to the widgets now shown under them. Attaching a widget
 * gives it a child object that watches its show and hide events and adds or removes its entry.
 * Lookups read the table and check visibility again, and the widget that appeared last wins.
 */
#include "app/ui/tour_target.h"

#include <QEvent>
#include <QHash>
#include <QObject>

namespace verallo {

namespace {

const char* const kIdProperty = "verallo_tourTarget";

QHash<QString, QList<QPointer<QWidget>>>& table() {
    static QHash<QString, QList<QPointer<QWidget>>> entries;
    return entries;
}

void add(const QString& id, QWidget* widget) {
    auto& list = table()[id];
    // A widget already listed keeps its place and is not entered twice.
    if (!list.contains(widget))
        list.append(widget);
}

void remove(const QString& id, QWidget* widget) {
    auto it = table().find(id);
    if (it == table().end())
        return;
    it->removeAll(widget);
    // A QPointer reads null once its widget is gone, so such entries are cleared too.
    it->removeAll(nullptr);
    if (it->isEmpty())
        table().erase(it);
}

// Follows the target's visibility; lives as its child so it goes with it.
class Registration : public QObject {
public:
    Registration(QWidget* widget, QString id) : QObject(widget), m_widget(widget), m_id(std::move(id)) {
        widget->installEventFilter(this);
        // A widget attached while already visible sends no further show event, so it is entered
        // here.
        if (widget->isVisible())
            add(m_id, widget);
    }
    ~Registration() override { remove(m_id, m_widget); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget) {
            // Hiding removes the entry and showing appends it, so a widget that reappears moves to
            // the end of the list.
            if (event->type() == QEvent::Show)
                add(m_id, m_widget);
            else if (event->type() == QEvent::Hide)
                remove(m_id, m_widget);
        }
        // Events are just observed and go on to the widget.
        return false;
    }

private:
    QWidget* m_widget;
    QString m_id;
};

} // namespace

void TourTarget::attach(QWidget* widget, const QString& id) {
    widget->setProperty(kIdProperty, id);
    // The widget owns the registration as its parent and deletes it, which removes the entry.
    new Registration(widget, id);
}

QList<QWidget*> TourTarget::targets(const QString& id) {
    QList<QWidget*> shown;
    for (const auto& widget : table().value(id))
        if (widget && widget->isVisible())
            shown.append(widget);
    return shown;
}

QWidget* TourTarget::target(const QString& id) {
    const auto shown = targets(id);
    return shown.isEmpty() ? nullptr : shown.last();
}

QString TourTarget::idOf(const QWidget* widget) {
    return widget->property(kIdProperty).toString();
}

QWidget* homeTarget(const QString& label, QWidget* child) {
    static const QHash<QString, QString> ids{
        {QStringLiteral("Por cobrar"), QStringLiteral("home.cobrar")},
        {QString::fromUtf8("Me llegó mercancía"), QStringLiteral("home.recibir")},
    };
    // The label must match exactly, accents included.
    if (const auto id = ids.constFind(label); id != ids.constEnd())
        TourTarget::attach(child, *id);
    return child;
}

} // namespace verallo
