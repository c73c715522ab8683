/*
 * Gives widgets their accessibility interfaces through one factory installed in Qt. The setters
 * leave a role or a hidden mark on the widget as a dynamic property, and kitFactory() reads these
 * when Qt asks for an interface: the hidden mark wins over an AccessibleNode, which wins over a
 * plain role. Qt caches the interface it is given, so a mark has to be set before the widget is
 * first queried to decide which class it gets.
 */
#include "app/ui/accessible_node.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace verallo {

namespace {

const char* const kRoleProperty = "verallo_accessibleRole";
const char* const kHiddenProperty = "verallo_accessibleHidden";

// Presents the widget as an invisible leaf without role or text. Reporting no children also keeps
// its whole subtree out of a walk down from the parent.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override {
        auto s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

// Asks the node anew on each call, so nothing is copied that could go stale. The node is the
// widget itself seen through another base class, hence the plain pointer.
class NodeAccessible : public QAccessibleWidget {
public:
    NodeAccessible(QWidget* widget, AccessibleNode* node) : QAccessibleWidget(widget), m_node(node) {}

    QAccessible::Role role() const override { return m_node->accessibleNodeRole(); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return m_node->accessibleNodeLabel();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        auto s = QAccessibleWidget::state();
        s.disabled = !m_node->accessibleNodeEnabled();
        s.focusable = false;
        s.selectable = m_node->accessibleNodeSelectable();
        s.selected = m_node->accessibleNodeSelectable() && m_node->accessibleNodeSelected();
        // An empty result means the node does not expand at all, and the three flags stay
        // untouched; a result of false gives expandable and collapsed.
        if (const auto expanded = m_node->accessibleNodeExpanded()) {
            s.expandable = true;
            s.expanded = *expanded;
            s.collapsed = !*expanded;
        }
        return s;
    }
    int childCount() const override {
        // The count, child() and indexOfChild() test the same condition, so that they agree on
        // whether there are children.
        return m_node->accessibleNodeExcludesChildren() ? 0 : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        return m_node->accessibleNodeExcludesChildren() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_node->accessibleNodeExcludesChildren() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QStringList actionNames() const override {
        if (role() == QAccessible::Button && m_node->accessibleNodeEnabled())
            return {pressAction()};
        return {};
    }
    void doAction(const QString& action) override {
        // Enabled is tested again here, as the node may have changed since its actions were
        // listed.
        if (action == pressAction() && m_node->accessibleNodeEnabled())
            m_node->accessibleNodePress();
    }

private:
    AccessibleNode* m_node;
};

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->property(kHiddenProperty).toBool())
        return new HiddenAccessible(widget);
    if (auto* node = dynamic_cast<AccessibleNode*>(widget))
        return new NodeAccessible(widget, node);
    const auto role = widget->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    // Null leaves the object to Qt's other factories, so unmarked stock widgets keep their usual
    // interfaces.
    return nullptr;
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installKitAccessibility();
    widget->setProperty(kRoleProperty, int(role));
}

void hideFromAccessibility(QWidget* widget) {
    installKitAccessibility();
    widget->setProperty(kHiddenProperty, true);
}

bool isHiddenFromAccessibility(const QWidget* widget) {
    return widget->property(kHiddenProperty).toBool();
}

void installKitAccessibility() {
    // The initialiser of a local static runs once, so the setters can call this each time and the
    // factory is still registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
}

} // namespace verallo
