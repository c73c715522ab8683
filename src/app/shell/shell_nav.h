#pragma once

#include "app/shell/nav_destinations.h"
#include "app/ui/accessible_node.h"

#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>

namespace verallo {

class WedgesView;

// One destination of the side bar: a rounded row with a growing selection bar, icon, label and its
// "Ctrl n" hint (left out where the text scale needs its room for the label). Reached with Tab and pressed
// with Space or Enter, with the kit's focus ring.
class SideNavRow : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;
    static constexpr int kBarMs = 180;
    static constexpr qreal kBarHeight = 22;

    SideNavRow(int item, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    // Without `animate` the new state shows at once (the first selection of a bar).
    void setSelected(bool selected, bool animate = true);
    // The selection bar's height now (0 to 22 px).
    qreal barHeight() const { return kBarHeight * m_bar; }
    QVariantAnimation* barAnimation() { return &m_barAnimation; }

    // The label as drawn: shrunk to fit and, past that, cut.
    QString shownLabel() const;
    // The font every row's label takes when a label has `room` pixels: one size for the whole bar.
    static QFont labelFont(qreal room);
    // The label's font as drawn.
    QFont shownLabelFont() const { return layoutParts().labelFont; }
    // Whether its "Ctrl n" is drawn: not once the labels need its room.
    bool showsHint() const { return layoutParts().showsHint; }

    QSize sizeHint() const override { return {208, kHeight}; }
    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override;
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override;
    bool accessibleNodeSelectable() const override { return true; }
    bool accessibleNodeSelected() const override { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kIconSize = 22;
    // Where the row's icon, hint and label go, and in what font.
    struct Parts {
        QRectF icon;
        QRectF hint;
        QFont hintFont;
        QString hintText;
        bool showsHint = true;
        QRectF label;
        QFont labelFont;
        QString labelText;
    };
    Parts layoutParts() const;

    int m_item;
    std::function<void(int)> m_onSelect;
    bool m_selected = false;
    qreal m_bar = 0;
    QVariantAnimation m_barAnimation;
};

// The side bar of wide windows: brand header, the five destinations, the shortcuts button and the wedges.
class SideNav : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;
    static constexpr int kWedgesBand = 150;
    static constexpr qreal kWedgesOpacity = 0.16;

    SideNav(std::function<void(int)> onSelect, std::function<void()> onShowHelp, QWidget* parent = nullptr);

    void setSelectedItem(int item);
    int selectedItem() const { return m_selected; }
    SideNavRow* row(int item) const { return m_rows.at(size_t(item)); }
    QWidget* helpButton() const { return m_helpButton; }
    WedgesView* wedges() const { return m_wedges; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<SideNavRow*, kNavItemCount> m_rows{};
    QWidget* m_helpButton = nullptr;
    WedgesView* m_wedges = nullptr;
    int m_selected = -1;
};

// One destination of the bottom bar: icon and label over a pill that widens when selected. Reached with Tab
// and pressed with Space or Enter, with the kit's focus ring.
class NavItem : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr int kPillHeight = 52;
    static constexpr int kAnimationMs = 260;

    NavItem(int item, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animate = true);
    // The pill's width now: 0 when unselected, the item's width less 4 px when selected.
    qreal pillWidth() const;
    QVariantAnimation* animation() { return &m_animation; }
    // The label's font after shrinking it to the room there is.
    QFont labelFont() const;

    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override;
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override;
    bool accessibleNodeSelectable() const override { return true; }
    bool accessibleNodeSelected() const override { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_item;
    std::function<void(int)> m_onSelect;
    bool m_selected = false;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};

// The floating bar of narrow windows. Its height includes the 10 px gap below the bar.
class AppNavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 64;
    static constexpr int kSideInset = 16;
    static constexpr int kBottomInset = 10;
    static constexpr int kRadius = 26;

    AppNavigationBar(std::function<void(int)> onSelect, int selectedItem, QWidget* parent = nullptr);

    void setSelectedItem(int item);
    int selectedItem() const { return m_selected; }
    NavItem* item(int index) const { return m_items.at(size_t(index)); }
    // The floating bar within this widget.
    QRect barRect() const;

    QSize sizeHint() const override { return {360, kBarHeight + kBottomInset}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<NavItem*, kNavItemCount> m_items{};
    int m_selected = -1;
};

AppNavigationBar* appNavigationBar(QWidget* context, std::function<void(int)> onSelect, int selectedItem);

} // namespace verallo
