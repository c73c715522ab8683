#include "support/readable_controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

namespace verallo::test {

namespace {

bool hasPrivateUse(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            return true;
    return false;
}

} // namespace

QStringList unreadableControls(QWidget* root) {
    QStringList found;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) || !widget->isEnabled())
            continue;
        const bool reachable =
            (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(widget);
        if (!reachable || widget->focusProxy())
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        const QString name = node ? node->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() || hasPrivateUse(name))
            found << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                         widget->objectName() + QStringLiteral(" '") + name + QLatin1Char('\'');
    }
    return found;
}

} // namespace verallo::test
