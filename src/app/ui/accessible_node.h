#pragma once

#include <QAccessible>
#include <QString>

#include <optional>

class QWidget;

namespace verallo {

// A kit widget that describes itself to screen readers as one node.
class AccessibleNode {
public:
    virtual ~AccessibleNode() = default;
    virtual QAccessible::Role accessibleNodeRole() const = 0;
    virtual QString accessibleNodeLabel() const = 0;
    virtual bool accessibleNodeEnabled() const { return true; }
    // When true, what the widget holds is not read separately.
    virtual bool accessibleNodeExcludesChildren() const { return false; }
    // Whether a node that folds content away is open; nothing for nodes that do not fold.
    virtual std::optional<bool> accessibleNodeExpanded() const { return std::nullopt; }
    // The press action of a screen reader; gives whether the node reacted.
    virtual bool accessibleNodePress() { return false; }
    // Whether the node is one of a set that can be the chosen one (a destination, a filter, a table row),
    // and whether it is the chosen one now.
    virtual bool accessibleNodeSelectable() const { return false; }
    virtual bool accessibleNodeSelected() const { return false; }
};

// Gives `widget` an accessibility role of its own; its name is its accessibleName().
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Keeps `widget` and everything inside it away from screen readers (ornaments, content a parent speaks for).
void hideFromAccessibility(QWidget* widget);

bool isHiddenFromAccessibility(const QWidget* widget);

// Registers the accessibility factory of the kit's widgets; safe to call any number of times.
void installKitAccessibility();

} // namespace verallo
