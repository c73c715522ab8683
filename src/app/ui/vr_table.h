#pragma once

#include "app/ui/accessible_node.h"
#include "app/ui/key_card.h"

#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace verallo {

// One column of a desktop table. A fixed width wins over the flex share of the free width.
struct VrCol {
    QString label;
    int flex = 1;
    std::optional<qreal> width;
    bool endAligned = false;
    bool operator==(const VrCol&) const = default;
};

// The cells of one row within `inner` (the row less its side padding and trailing area): each column's fixed
// width (grown with the text scale above 1), or its flex share of what the fixed ones leave. Header and rows
// use the same rule, so they line up.
std::vector<QRectF> vrCellRects(const std::vector<VrCol>& columns, const QRectF& inner);

// Padding inside every cell.
inline constexpr qreal kVrCellPadding = 6;

// The fixed header row of a table.
class VrTableHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    explicit VrTableHeader(std::vector<VrCol> columns, qreal trailingWidth = 0, QWidget* parent = nullptr);

    const std::vector<VrCol>& columns() const { return m_columns; }
    qreal trailingWidth() const { return m_trailingWidth; }
    void setTrailingWidth(qreal width);
    // Where column `index`'s label is drawn.
    QRectF labelRect(int index) const;
    // The top corners the header's fill is clipped to (those of the card it heads).
    void setTopRadii(qreal left, qreal right);

    QSize sizeHint() const override { return {400, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<VrCol> m_columns;
    qreal m_trailingWidth;
    qreal m_topLeft = 0;
    qreal m_topRight = 0;
};

struct VrTableRowSpec {
    std::vector<VrCol> columns;
    // One per column, in column order; the row takes ownership.
    std::vector<QWidget*> cells;
    std::function<void()> onTap;
    bool selected = false;
    // Shown after the last cell; the row takes ownership.
    QWidget* trailing = nullptr;
    int height = 52;
    QString semanticLabel;
};

// One row of a table: cells laid out by the columns, a tint when selected, press and hover when tappable; a
// tappable row takes the focus by Tab and Space or Enter presses it.
class VrTableRow : public QWidget, public AccessibleNode {
    Q_OBJECT
public:
    explicit VrTableRow(VrTableRowSpec spec, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isTappable() const { return static_cast<bool>(m_onTap); }
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    QWidget* cell(int index) const { return m_cells.at(size_t(index)); }
    QWidget* trailing() const { return m_trailing; }
    // The cell rectangles of this row (padding included).
    std::vector<QRectF> cellRects() const;
    // The colour behind the cells now.
    QColor backgroundColor() const;

    QSize sizeHint() const override { return {400, m_height}; }
    QAccessible::Role accessibleNodeRole() const override;
    QString accessibleNodeLabel() const override { return m_semanticLabel; }
    bool accessibleNodePress() override;
    bool accessibleNodeSelectable() const override { return true; }
    bool accessibleNodeSelected() const override { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void place();

    std::vector<VrCol> m_columns;
    std::vector<QWidget*> m_cells;
    std::function<void()> m_onTap;
    QPointer<QWidget> m_trailing;
    QString m_semanticLabel;
    int m_height;
    bool m_selected;
    bool m_pressed = false;
    bool m_hovered = false;
};

// A scrolling list of rows for tables of modest length.
class VrRowList : public QScrollArea {
    Q_OBJECT
public:
    explicit VrRowList(QWidget* parent = nullptr);

    void addRow(VrTableRow* row);
    // Holds `rows`, in this order, in place of the rows it held: those not among them are only taken out of
    // the list, for whoever made them to delete (a list that keeps its rows between refreshes).
    void setRows(const std::vector<VrTableRow*>& rows);
    void clear();
    int rowCount() const;
    VrTableRow* row(int index) const;

private:
    QWidget* m_container;
    QVBoxLayout* m_rows;
};

// Paints the rows of a long table from a model: Qt::DisplayRole holds the row's cell texts (a QStringList,
// in column order), VrTableView::SelectedRole whether it is selected. Tables whose cells are more than text
// paint them in paintCell; a trailing area after the last cell (an actions button) is painted in
// paintTrailing.
class VrTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VrTableDelegate(std::vector<VrCol> columns, int rowHeight = 52, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    const std::vector<VrCol>& columns() const { return m_columns; }
    qreal trailingWidth() const { return m_trailingWidth; }
    void setTrailingWidth(qreal width) { m_trailingWidth = width; }
    // The cell rectangles of the row in `row` (padding included), and its trailing area.
    std::vector<QRectF> cellRects(const QRectF& row) const;
    QRectF trailingRect(const QRectF& row) const;

protected:
    // Draws cell `column` of `index` inside `content` (the cell less its padding). The painter is saved
    // and restored around each call.
    virtual void paintCell(QPainter* painter, int column, const QRectF& content,
                           const QStyleOptionViewItem& option, const QModelIndex& index) const;
    virtual void paintTrailing(QPainter* painter, const QRectF& area, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const;

private:
    std::vector<VrCol> m_columns;
    int m_rowHeight;
    qreal m_trailingWidth = 0;
};

// The row list of a long table: only the visible rows are painted. A click on a row emits rowTapped.
class VrTableView : public QListView {
    Q_OBJECT
public:
    static constexpr int SelectedRole = Qt::UserRole + 1;

    explicit VrTableView(std::vector<VrCol> columns, QWidget* parent = nullptr);

signals:
    void rowTapped(int row);
};

// A list card holding the fixed header above the rows, clipped to the card's corners.
class VrTableCard : public KeyCard {
    Q_OBJECT
public:
    static constexpr CornerRadii kClip{22, 16, 16, 8};

    // `rows` is a VrRowList, a VrTableView or any scrolling widget; the card takes ownership of both.
    VrTableCard(VrTableHeader* header, QWidget* rows, QWidget* parent = nullptr);

    VrTableHeader* header() const { return m_header; }
    QWidget* rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* rowArea() const;
    void clipRows();

    VrTableHeader* m_header;
    QWidget* m_rows;
};

} // namespace verallo
