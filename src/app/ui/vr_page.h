#pragma once

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/accessible_node.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace verallo {

// A filter chip: stadium-shaped, tinted in the accent when selected. Tab reaches it; Space or Enter taps it.
class VrPill : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    VrPill(QString label, bool selected, std::function<void()> onTap, VrIcon icon = {},
           QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    void setIcon(VrIcon icon);
    // The icon's own colour while the chip is not selected (a selected chip draws it in the accent); without
    // one it takes the label's.
    void setIconColor(std::optional<ThemeColor> color);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QAccessible::Role accessibleNodeRole() const override { return QAccessible::Button; }
    QString accessibleNodeLabel() const override { return m_label; }
    bool accessibleNodeExcludesChildren() const override { return true; }
    bool accessibleNodePress() override;
    bool accessibleNodeSelectable() const override { return true; }
    bool accessibleNodeSelected() const override { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    bool m_selected;
    std::function<void()> m_onTap;
    VrIcon m_icon;
    std::optional<ThemeColor> m_iconColor;
};

// A short status label on a soft tint of its own colour.
class VrBadge : public QWidget {
    Q_OBJECT
public:
    VrBadge(QString label, ThemeColor color, VrIcon icon = {}, QWidget* parent = nullptr);

    // The size a badge wants, and the badge drawn in `box` (for lists that paint their rows).
    static QSize sizeFor(const QString& label, VrIcon icon);
    static void paint(QPainter& painter, const QRectF& box, const QString& label, const QColor& color,
                      VrIcon icon);

    QString label() const { return m_label; }
    // The label as drawn at the current width.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QFont labelFont();
    static QRectF labelRect(const QRectF& box, VrIcon icon);

    QString m_label;
    ThemeColor m_color;
    VrIcon m_icon;
};

// The header of a desktop page: title, optional subtitle on the same baseline, then the actions.
class VrHeader : public QWidget {
    Q_OBJECT
public:
    VrHeader(QString title, QString subtitle = {}, std::vector<QWidget*> actions = {},
             QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    // The subtitle as drawn at the current width (cut with an ellipsis).
    QString shownSubtitle() const;
    // The part holding title and subtitle, which takes the free width.
    QWidget* lead() const { return m_lead; }

    static QFont titleFont();
    static QFont subtitleFont();

private:
    QString m_title;
    QString m_subtitle;
    QWidget* m_lead;
};

// Keeps a narrow screen readable on wide windows: from 760 px the child sits at the top centre, at most
// `maxWidth` wide; below that it fills the width.
class VrColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 760;

    VrColumn(QWidget* child, int maxWidth, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    int maxWidth() const { return m_maxWidth; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The wheel over the margins beside the column scrolls the column, as it does over the column itself.
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QWidget> m_child;
    int m_maxWidth;
};

} // namespace verallo
