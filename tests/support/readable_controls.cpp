/*
 * Walks a widget and its descendants, narrows them to the controls a user can reach, and asks Qt's
 * accessibility layer for the name of each. Those with a blank name or a private-use character are
 * described in a list, which expectNamedControls reports as one failure without ending the test.
 */
#include "support/readable_controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

#include <gtest/gtest.h>

namespace verallo::test {

namespace {

bool hasPrivateUse(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            return true;
    return false;
}

bool isContainer(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Dialog:
    case QAccessible::Window:
    case QAccessible::Pane:
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ScrollBar:
    case QAccessible::Document:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList unreadableControls(QWidget* root) {
    QStringList found;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren leaves out the root, which may be a control itself.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // Visibility is judged relative to `root`, so its descendants count even while `root` is
        // not on screen.
        if (!widget->isVisibleTo(root) || !widget->isEnabled())
            continue;
        const bool reachable =
            (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(widget);
        // A widget with a focus proxy passes the focus on; the proxy is judged by itself when it
        // is under `root`.
        if (!reachable || widget->focusProxy())
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // What takes the focus only to hold others (a dialog, a page, a scrolling list) is no control.
        if (node && isContainer(node->role()))
            continue;
        // Without an accessible interface the name stays empty, so the widget is reported.
        const QString name = node ? node->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() || hasPrivateUse(name))
            found << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') +
                         widget->objectName() + QStringLiteral(" '") + name + QLatin1Char('\'');
    }
    return found;
}

void expectNamedControls(QWidget* root, const QString& name) {
    const QStringList unnamed = unreadableControls(root);
    EXPECT_TRUE(unnamed.isEmpty()) << name.toStdString() << ": a screen reader cannot name "
                                   << unnamed.join(QStringLiteral(", ")).toStdString();
}

} // namespace verallo::test
