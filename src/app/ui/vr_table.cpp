/*
 * Draws one table look by two routes: rows that are real widgets stacked in a scroll area, and
 * rows painted by a delegate from a model. Header, row widget and delegate each reduce their width
 * by the side padding and a trailing area, then pass the rest to vrCellRects, so the trailing
 * widths have to agree for the columns to line up. In a row widget the mouse and keyboard handlers
 * end in accessibleNodePress, which runs the tap action; in the model route a click becomes a
 * signal. The card stacks header over rows and masks the row area again after each move or resize.
 */
#include "app/ui/vr_table.h"

#include "app/theme/focus_ring.h"
#include "app/theme/painting.h"
#include "app/theme/theme.h"
#include "app/theme/theme_font.h"
#include "app/ui/vertical_scroll.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr qreal kSidePadding = 10;

// Rows lie on the card: the scroll areas holding them paint no background of their own.
QColor hoverColor() {
    return withOpacity(AppColors::label(), 0.04);
}

QColor pressColor() {
    return withOpacity(AppColors::label(), 0.08);
}

QColor selectedColor() {
    return withOpacity(AppColors::accent(), 0.08);
}

QColor rowBorderColor() {
    // Scales the separator's own alpha instead of replacing it: a separator at 0.5 gives a row
    // border at 0.3, fainter than the line under the header.
    const QColor separator = AppColors::separator();
    return withOpacity(separator, 0.6 * separator.alphaF());
}

QFont headerFont() {
    QFont font = appTextTheme().labelMedium.font;
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return font;
}

// What a child asks for, within its own limits (a fixed size counts even without a size hint).
QSize wantedSize(const QWidget* widget) {
    // A bare QWidget without a layout hints (-1, -1); fixed at 32 by 32, its minimum lifts that to
    // 32 and its maximum holds it there.
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

// Fills the last pixel line of the row, y 51 to 52 in a row 52 high. Cell rectangles are one pixel
// shorter than the row to leave it free.
void paintRowBorder(QPainter& painter, const QRectF& row) {
    painter.fillRect(QRectF(row.left(), row.bottom() - 1, row.width(), 1), rowBorderColor());
}

} // namespace

std::vector<QRectF> vrCellRects(const std::vector<VrCol>& columns, const QRectF& inner) {
    // Fixed widths are measured for texts at their normal size: they grow with the texts (a wide window's, or
    // the user's larger letters), or a badge or a number would be cut in its own column.
    const qreal scale = std::max(1.0, textScale());
    qreal fixed = 0;
    int flex = 0;
    for (const auto& column : columns) {
        if (column.width)
            fixed += *column.width * scale;
        else
            flex += std::max(0, column.flex);
    }
    // With 500 px inside, a fixed column of 100 and flex shares 1 and 3, 400 is free and the
    // shares get 100 and 300. At text scale 1.5 the fixed column takes 150 and the shares 87.5 and
    // 262.5. If the fixed columns need more than there is, the flexible ones collapse to 0 and the
    // fixed ones run past the right edge.
    const qreal free = std::max<qreal>(0, inner.width() - fixed);
    std::vector<QRectF> rects;
    rects.reserve(columns.size());
    qreal x = inner.left();
    for (const auto& column : columns) {
        // The flex test avoids a division by zero when no share is positive. A column of width 0
        // still gets its rectangle, because callers index the result by column number.
        const qreal width = column.width ? *column.width * scale
                            : flex > 0   ? free * std::max(0, column.flex) / flex
                                         : 0;
        rects.emplace_back(x, inner.top(), width, inner.height());
        x += width;
    }
    return rects;
}

// --- VrTableHeader

VrTableHeader::VrTableHeader(std::vector<VrCol> columns, qreal trailingWidth, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)), m_trailingWidth(trailingWidth) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QRectF VrTableHeader::labelRect(int index) const {
    // Takes off the same amounts as the cellRects of VrTableRow and VrTableDelegate; a change here
    // has to be made there too, or labels drift from their cells. An index outside the columns
    // makes at() throw.
    const QRectF inner(kSidePadding, 0, width() - 2 * kSidePadding - m_trailingWidth, height() - 1);
    return vrCellRects(m_columns, inner).at(size_t(index)).adjusted(kVrCellPadding, 0, -kVrCellPadding, 0);
}

void VrTableHeader::setTrailingWidth(qreal width) {
    if (width == m_trailingWidth)
        return;
    m_trailingWidth = width;
    update();
}

void VrTableHeader::setTopRadii(qreal left, qreal right) {
    m_topLeft = left;
    m_topRight = right;
    update();
}

void VrTableHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // The header rounds its own top corners because clipRows masks the row area alone.
    painter.fillPath(roundedPath(box, {m_topLeft, m_topRight, 0, 0}), AppColors::fill());
    painter.fillRect(QRectF(0, box.height() - 1, box.width(), 1), AppColors::separator());
    // Set before the loop reads fontMetrics(), so that labels are cut by the measure of the font
    // they are drawn in.
    painter.setFont(headerFont());
    painter.setPen(AppColors::secondaryLabel());
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QRectF label = labelRect(int(i));
        const Qt::Alignment align =
            Qt::AlignVCenter | (m_columns[i].endAligned ? Qt::AlignRight : Qt::AlignLeft);
        painter.drawText(
            label, align,
            painter.fontMetrics().elidedText(m_columns[i].label, Qt::ElideRight, int(label.width())));
    }
}

// --- VrTableRow

VrTableRow::VrTableRow(VrTableRowSpec spec, QWidget* parent)
    : QWidget(parent), m_columns(std::move(spec.columns)), m_cells(std::move(spec.cells)),
      m_onTap(std::move(spec.onTap)), m_trailing(spec.trailing),
      m_semanticLabel(std::move(spec.semanticLabel)), m_height(spec.height), m_selected(spec.selected) {
    installKitAccessibility();
    setFixedHeight(m_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A null cell is allowed and leaves its column empty, while the later cells keep their own
    // columns.
    for (auto* cell : m_cells)
        if (cell)
            cell->setParent(this);
    if (m_trailing)
        m_trailing->setParent(this);
    // The action is set only here, so whether a row is tappable is settled for its lifetime.
    // Without an action it takes no focus and shows neither press nor hover.
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        // A row that opens something is reached and pressed from the keyboard as a button is.
        setFocusPolicy(Qt::TabFocus);
    }
}

void VrTableRow::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QAccessible::Role VrTableRow::accessibleNodeRole() const {
    return m_onTap ? QAccessible::Button : QAccessible::Row;
}

bool VrTableRow::accessibleNodePress() {
    if (!m_onTap)
        return false;
    // The action may replace the list this row is in: call a copy.
    const auto action = m_onTap;
    // The row may be gone when this returns, for instance if the action clears the list. Nothing
    // here or in the calling event handlers touches a member afterwards; keep the call last.
    action();
    return true;
}

std::vector<QRectF> VrTableRow::cellRects() const {
    // Measured with wantedSize, as in place(), so the cells end where the trailing widget starts:
    // in a row 600 wide with a trailing widget of 40, the cells span 10 to 550 and the widget sits
    // at 550.
    const qreal trailing = m_trailing ? wantedSize(m_trailing).width() : 0;
    const QRectF inner(kSidePadding, 0, width() - 2 * kSidePadding - trailing, height() - 1);
    return vrCellRects(m_columns, inner);
}

// The first match wins: a press shows even on a selected row, while hovering over a selected row
// changes nothing.
QColor VrTableRow::backgroundColor() const {
    if (m_onTap && m_pressed)
        return pressColor();
    if (m_selected)
        return selectedColor();
    if (m_onTap && m_hovered)
        return hoverColor();
    return Qt::transparent;
}

void VrTableRow::place() {
    const auto rects = cellRects();
    // Bounded by both lists, as the caller may pass more cells than columns or fewer; cells beyond
    // the columns are not placed.
    for (size_t i = 0; i < m_cells.size() && i < rects.size(); ++i) {
        QWidget* cell = m_cells[i];
        if (!cell)
            continue;
        const QRectF content = rects[i].adjusted(kVrCellPadding, 0, -kVrCellPadding, 0);
        const QSize hint = wantedSize(cell);
        // A cell whose policy has the expand flag fills the column; others keep their wanted
        // width, cut to the column. Only the narrower ones show the effect of endAligned.
        const bool fill = cell->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        const int w = fill ? int(content.width()) : std::min(hint.width(), int(content.width()));
        const int h = std::min(std::max(hint.height(), 1), int(content.height()));
        // For a column from 10 to 110 the content runs from 16 to 104, so an end-aligned cell 40
        // wide starts at 64.
        const int x = m_columns[i].endAligned ? int(content.right()) - w : int(content.left());
        cell->setGeometry(x, int(content.top() + (content.height() - h) / 2), std::max(0, w), h);
    }
    if (m_trailing) {
        const QSize hint = wantedSize(m_trailing);
        const int h = std::min(hint.height(), height() - 1);
        m_trailing->setGeometry(width() - int(kSidePadding) - hint.width(), (height() - 1 - h) / 2,
                                hint.width(), h);
    }
}

void VrTableRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void VrTableRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = backgroundColor();
    if (background.alpha() > 0)
        painter.fillRect(rect(), background);
    paintRowBorder(painter, rect());
    if (m_onTap && hasFocus())
        paintFocusRing(painter, QRectF(rect()), CornerRadii{});
}

void VrTableRow::keyPressEvent(QKeyEvent* event) {
    // Other keys go to the base class, which ignores them so that they travel on to the parent.
    if (!m_onTap || !isPressKey(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    accessibleNodePress();
}

void VrTableRow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void VrTableRow::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void VrTableRow::mousePressEvent(QMouseEvent* event) {
    // Ignoring the event passes it to the parent widget, so a row without an action does not
    // swallow clicks.
    if (!m_onTap || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void VrTableRow::mouseMoveEvent(QMouseEvent* event) {
    // Dragging off the row cancels the tap for good: coming back with the button still down does
    // not set m_pressed again.
    if (m_pressed && !rect().contains(event->position().toPoint())) {
        m_pressed = false;
        update();
    }
}

void VrTableRow::mouseReleaseEvent(QMouseEvent* event) {
    // Also reached after a cancelled press, which must not tap. Releasing another button while the
    // left one is held ends the press without a tap.
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        accessibleNodePress();
}

void VrTableRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // Recorded for untappable rows as well, since isHovered() reports it, but only a tappable row
    // changes its look.
    m_hovered = true;
    if (m_onTap)
        update();
}

void VrTableRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    m_pressed = false;
    update();
}

// --- VrRowList

VrRowList::VrRowList(QWidget* parent) : QScrollArea(parent), m_container(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    makeTransparent(this);
    m_container->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_container);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This stretch stays the last layout item and pushes a few rows to the top instead of
    // spreading them. The methods below rely on it: rows are inserted before it, and counts leave
    // it out.
    m_rows->addStretch(1);
    setWidget(m_container);
    // setWidget turns the background on.
    m_container->setAutoFillBackground(false);
}

void VrRowList::addRow(VrTableRow* row) {
    m_rows->insertWidget(m_rows->count() - 1, row);
}

void VrRowList::setRows(const std::vector<VrTableRow*>& rows) {
    // Deletes only the layout items, which do not own their widgets, so a row present in both the
    // old and the new list survives and is inserted again.
    while (m_rows->count() > 1)
        delete m_rows->takeAt(0);
    for (VrTableRow* row : rows)
        addRow(row);
}

void VrRowList::clear() {
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        // Unlike setRows, this destroys the rows at once. The widget goes first because it is
        // reached through the item.
        delete item->widget();
        delete item;
    }
}

int VrRowList::rowCount() const {
    return m_rows->count() - 1;
}

VrTableRow* VrRowList::row(int index) const {
    // The index must lie between 0 and rowCount() - 1; past the stretch, itemAt returns null.
    return qobject_cast<VrTableRow*>(m_rows->itemAt(index)->widget());
}

// --- VrTableDelegate / VrTableView

VrTableDelegate::VrTableDelegate(std::vector<VrCol> columns, int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(std::move(columns)), m_rowHeight(rowHeight) {}

QSize VrTableDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), m_rowHeight};
}

std::vector<QRectF> VrTableDelegate::cellRects(const QRectF& row) const {
    return vrCellRects(m_columns, row.adjusted(kSidePadding, 0, -kSidePadding - m_trailingWidth, -1));
}

QRectF VrTableDelegate::trailingRect(const QRectF& row) const {
    // In a row from 0 to 600 with a trailing width of 40 this starts at 550, exactly where
    // cellRects ends.
    return QRectF(row.right() - kSidePadding - m_trailingWidth, row.top(), m_trailingWidth, row.height() - 1);
}

void VrTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    painter->save();
    const QRectF row = option.rect;
    // Selection comes from the model's role, not from the view's selection state, which
    // VrTableView switches off. A selected row keeps its tint under the pointer.
    const bool selected = index.data(VrTableView::SelectedRole).toBool();
    QColor background = Qt::transparent;
    if (option.state & QStyle::State_Sunken)
        background = pressColor();
    else if (selected)
        background = selectedColor();
    else if (option.state & QStyle::State_MouseOver)
        background = hoverColor();
    if (background.alpha() > 0)
        painter->fillRect(row, background);
    paintRowBorder(*painter, row);

    const auto rects = cellRects(row);
    for (size_t i = 0; i < rects.size(); ++i) {
        // Each cell starts from the same painter state, so a font, pen or clip set in paintCell
        // cannot leak into the next one.
        painter->save();
        paintCell(painter, int(i), rects[i].adjusted(kVrCellPadding, 0, -kVrCellPadding, 0), option, index);
        painter->restore();
    }
    if (m_trailingWidth > 0) {
        painter->save();
        paintTrailing(painter, trailingRect(row), option, index);
        painter->restore();
    }
    painter->restore();
}

void VrTableDelegate::paintCell(QPainter* painter, int column, const QRectF& content,
                                const QStyleOptionViewItem&, const QModelIndex& index) const {
    const QStringList cells = index.data(Qt::DisplayRole).toStringList();
    // A row with fewer texts than columns leaves the remaining cells blank.
    if (column >= cells.size())
        return;
    painter->setFont(appTextTheme().bodyMedium.font);
    painter->setPen(AppColors::label());
    const Qt::Alignment align =
        Qt::AlignVCenter | (m_columns[size_t(column)].endAligned ? Qt::AlignRight : Qt::AlignLeft);
    painter->drawText(content, align,
                      painter->fontMetrics().elidedText(cells[column], Qt::ElideRight, int(content.width())));
}

void VrTableDelegate::paintTrailing(QPainter*, const QRectF&, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {}

VrTableView::VrTableView(std::vector<VrCol> columns, QWidget* parent) : QListView(parent) {
    // The view does not take ownership of a delegate, so it is passed as the parent to delete it
    // along with the view.
    setItemDelegate(new VrTableDelegate(std::move(columns), 52, this));
    // Holds because the delegate gives every row the same height; rows of differing heights would
    // need this turned off.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Tracking and the hover attribute let the view follow the pointer with no button down, which
    // the delegate's hover tint depends on.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    makeTransparent(this);
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit rowTapped(index.row()); });
}

// --- VrTableCard

VrTableCard::VrTableCard(VrTableHeader* header, QWidget* rows, QWidget* parent)
    : KeyCard(
          [&] {
              auto* body = new QWidget;
              auto* column = new QVBoxLayout(body);
              column->setContentsMargins(0, 0, 0, 0);
              column->setSpacing(0);
              column->addWidget(header);
              // The stretch gives the rows all height left under the header.
              column->addWidget(rows, 1);
              return body;
          }(),
          nullptr, QMargins(), QMargins(), QString(), KeyCardKind::List, parent),
      m_header(header), m_rows(rows) {
    header->setTopRadii(kClip.topLeft, kClip.topRight);
    // The row area settles its place only once the card's layout runs.
    m_rows->installEventFilter(this);
    // For a scroll area this is the viewport, which can change size by itself, for example when a
    // scroll bar appears. For a plain widget it is m_rows again, and Qt keeps a single
    // registration.
    rowArea()->installEventFilter(this);
}

QWidget* VrTableCard::rowArea() const {
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(m_rows))
        return scroll->viewport();
    return m_rows;
}

bool VrTableCard::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends these events after the geometry has changed, so clipRows already maps the new
    // position. The event is passed on, not consumed.
    if ((watched == rowArea() || watched == m_rows) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        clipRows();
    return KeyCard::eventFilter(watched, event);
}

void VrTableCard::resizeEvent(QResizeEvent* event) {
    KeyCard::resizeEvent(event);
    clipRows();
}

void VrTableCard::clipRows() {
    // Rows paint square tints; the mask keeps them inside the card's lower corners.
    QWidget* area = rowArea();
    const QRectF card = boxRect();
    // A mask is in the area's own coordinates, so the card's box is shifted back by the area's
    // offset. With the area 38 below the box's top, the box starts at y -38 and its upper corners,
    // with radii of at most 22, fall outside the area.
    const QPoint origin = area->mapTo(this, QPoint(0, 0));
    const QPainterPath shape = roundedPath(card.translated(-origin), kClip);
    area->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace verallo
