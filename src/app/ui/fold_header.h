#pragma once

#include "app/ui/accessible_node.h"

#include <QWidget>

#include <functional>

namespace verallo {

// The tappable header of a folding element: a soft highlight while pressed, one button for screen readers
// with the open flag as its expanded state.
class FoldHeader : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    FoldHeader(qreal radius, std::function<void()> onTap, QWidget* parent = nullptr);

    void setAccessibleLabel(const QString& label) { m_label = label; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    bool isPressed() const { return m_pressed; }

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override { return m_label; }
    bool accessibleNodeExcludesChildren() const override { return true; }
    std::optional<bool> accessibleNodeExpanded() const override { return m_expanded; }
    bool accessibleNodePress() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qreal m_radius;
    std::function<void()> m_onTap;
    QString m_label;
    bool m_expanded = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

// A chevron glyph turned by `turns` of a full turn.
class Chevron : public QWidget {
    Q_OBJECT
public:
    Chevron(int size, QWidget* parent = nullptr);
    void setTurns(qreal turns);
    qreal turns() const { return m_turns; }
    void setUp(bool up);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    qreal m_turns = 0;
};

} // namespace verallo
