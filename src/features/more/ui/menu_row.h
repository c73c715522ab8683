#pragma once

#include "app/ui/accessibility.h"
#include "features/more/data/hub_menu.h"

#include <QWidget>

#include <functional>

namespace verallo {

class ProviderContainer;
class TextBlock;

// A menu row: the tinted icon square, the title, the subtitle under it and a chevron; for the catalogue
// orders a count badge before the chevron. Compact rows are dense and cut the subtitle to one line. A click,
// Enter or Space runs `onTap`.
class MenuRow : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    MenuRow(MenuEntry entry, bool compact, std::function<void()> onTap, QWidget* parent = nullptr);

    const MenuEntry& entry() const { return m_entry; }
    bool isCompact() const { return m_compact; }
    // The pending count the badge shows; 0 hides it.
    void setBadge(int count);
    int badge() const { return m_badge; }
    // The badge's text as shown; empty while hidden.
    QString badgeText() const;
    void activate();

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override;
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    MenuEntry m_entry;
    bool m_compact;
    std::function<void()> m_onTap;
    TextBlock* m_title;
    TextBlock* m_subtitle;
    QWidget* m_badgeBox;
    int m_badge = 0;
    bool m_pressed = false;
};

// The row of `entry` as the hub places it: a tap opens its route above the current page; a plain row shrinks
// while pressed; the catalogue-orders row follows the pending count while it is shown; a row with a tour
// step is that step's target.
QWidget* menuItem(ProviderContainer& container, const MenuEntry& entry, bool compact = false);

} // namespace verallo
