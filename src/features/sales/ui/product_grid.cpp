/*
 * Lays out a long list of rows in columns while keeping widgets only for the lines in view.
 * Changes of spec, count, size or scroll position end in layoutCells, which works out the visible
 * rows from the scroll bar, keeps cells whose key is still there, and fills the rest from m_free
 * or m_make. Geometry is derived afresh from the viewport width and the scroll value, so the
 * scroll range has to be updated before the cells are placed. Keys must differ between rows,
 * because m_shown holds one cell per key.
 */
#include "features/sales/ui/product_grid.h"

#include "features/sales/ui/product_cell.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace verallo {

ProductGrid::ProductGrid(MakeCell make, BindCell bind, KeyOf key, QWidget* parent)
    : QAbstractScrollArea(parent), m_make(std::move(make)), m_bind(std::move(bind)), m_key(std::move(key)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

ProductGrid::~ProductGrid() = default;

void ProductGrid::setSpec(const GridSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    updateScrollRange();
    layoutCells(true);
}

// The list behind m_key and m_bind must already hold the new rows: changing the range or the value
// can move the scroll bar, which lays out cells at once. The last call still binds them all, as a
// bar that did not move triggers nothing.
void ProductGrid::setCount(int count, bool toTop) {
    m_count = std::max(0, count);
    updateScrollRange();
    if (toTop)
        verticalScrollBar()->setValue(0);
    layoutCells(true);
}

void ProductGrid::rebind() {
    layoutCells(true);
}

int ProductGrid::columnsFor(int usable, int maxWidth, int gap) {
    if (usable <= 0 || maxWidth <= 0)
        return 1;
    // Rounded up: 1000 px with maxWidth 200 and gap 10 gives 1000 / 210 = 4.76, so 5 columns of
    // 192 px. The result is at least 1, as callers divide by it.
    return std::max(1, int(std::ceil(qreal(usable) / qreal(maxWidth + gap))));
}

int ProductGrid::columns() const {
    const int usable = viewport()->width() - m_spec.margins.left() - m_spec.margins.right();
    return columnsFor(usable, m_spec.maxWidth, m_spec.gap);
}

qreal ProductGrid::cellWidth() const {
    const int usable = viewport()->width() - m_spec.margins.left() - m_spec.margins.right();
    const int count = columns();
    return std::max<qreal>(1, qreal(usable - m_spec.gap * (count - 1)) / count);
}

QRect ProductGrid::cellRect(int row) const {
    const int count = columns();
    const qreal width = cellWidth();
    const int line = row / count;
    const int column = row % count;
    const qreal x = m_spec.margins.left() + column * (width + m_spec.gap);
    const int y = m_spec.margins.top() + line * (m_spec.height + m_spec.gap) - verticalScrollBar()->value();
    // Both edges are rounded, not the width, so that rounding errors do not add up. With 600 px, 3
    // columns and gap 10 a cell is 193.33 wide; the cells come out 193, 194 and 193 px and the
    // last ends exactly at 600.
    return QRect(qRound(x), y, qRound(x + width) - qRound(x), m_spec.height);
}

ProductCell* ProductGrid::cellFor(const QString& key) const {
    return m_shown.value(key, nullptr);
}

QList<ProductCell*> ProductGrid::shownCells() const {
    QList<ProductCell*> cells;
    for (const int row : m_shownRows)
        if (ProductCell* cell = m_shown.value(m_key(row), nullptr))
            cells.append(cell);
    return cells;
}

void ProductGrid::scrollToRow(int row) {
    // Adding the scroll value back turns viewport coordinates into content coordinates. The bar
    // clamps the result, so rows near the end may stay below the top.
    const QRect cell = cellRect(row).translated(0, verticalScrollBar()->value());
    verticalScrollBar()->setValue(cell.top() - m_spec.margins.top());
}

void ProductGrid::updateScrollRange() {
    // Rounds up to whole lines: 10 products in 3 columns take 4.
    const int lines = m_count == 0 ? 0 : (m_count + columns() - 1) / columns();
    const int content = lines == 0 ? 0
                                   : m_spec.margins.top() + lines * m_spec.height + (lines - 1) * m_spec.gap +
                                         m_spec.margins.bottom();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, (m_spec.height + m_spec.gap) / 3));
}

void ProductGrid::layoutCells(bool bindAll) {
    const int count = columns();
    const int pitch = m_spec.height + m_spec.gap;
    const int top = verticalScrollBar()->value() - m_spec.margins.top();
    const int firstLine = std::max(0, top / pitch);
    const int lastLine = std::max(0, (top + viewport()->height()) / pitch);
    const int first = std::min(m_count, firstLine * count);
    const int end = std::min(m_count, (lastLine + 1) * count);

    // The cells of products that left the screen are free for the ones that came.
    QList<QString> keys;
    keys.reserve(end - first);
    QSet<QString> staying;
    for (int row = first; row < end; ++row) {
        keys.append(m_key(row));
        staying.insert(keys.back());
    }
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (staying.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_free.append(it.value());
        it = m_shown.erase(it);
    }

    QHash<QString, ProductCell*> kept;
    QList<int> rows;
    QList<std::pair<int, ProductCell*>> unbound;
    kept.reserve(end - first);
    for (int row = first; row < end; ++row) {
        const QString& key = keys[row - first];
        ProductCell* cell = m_shown.take(key);
        const bool fresh = cell == nullptr;
        if (fresh) {
            if (!m_free.isEmpty()) {
                cell = m_free.takeLast();
            } else {
                // The new cell must be a child of the viewport, since it is placed in viewport
                // coordinates.
                cell = m_make(viewport());
                ++m_made;
            }
        }
        cell->setGeometry(cellRect(row));
        kept.insert(key, cell);
        rows.append(row);
        if (fresh || bindAll)
            unbound.append({row, cell});
    }
    m_shown = std::move(kept);
    m_shownRows = std::move(rows);
    // Binding waits until m_shown and m_shownRows are complete, so a binding that asks the grid
    // for its cells gets the new state. Cells already have their geometry, and reused ones are
    // still hidden, so they do not appear with their former product.
    for (const auto& [row, cell] : unbound)
        m_bind(cell, row);
    for (ProductCell* cell : std::as_const(m_shown))
        cell->show();
    // Tab follows the rows as drawn, whatever order the reused cells were made in. The chain is only
    // woven again when the cells on screen or their order changed.
    QList<ProductCell*> inOrder;
    inOrder.reserve(keys.size());
    for (const QString& key : std::as_const(keys))
        inOrder.append(m_shown.value(key));
    if (inOrder == m_tabOrder)
        return;
    for (qsizetype i = 1; i < inOrder.size(); ++i)
        QWidget::setTabOrder(inOrder[i - 1], inOrder[i]);
    m_tabOrder = std::move(inOrder);
}

int ProductGrid::shownRowOf(const QWidget* widget) const {
    for (const int row : m_shownRows) {
        const ProductCell* cell = m_shown.value(m_key(row));
        // Focus may be on a button inside the cell, so descendants count as well.
        if (cell && (cell == widget || cell->isAncestorOf(widget)))
            return row;
    }
    return -1;
}

bool ProductGrid::focusNextPrevChild(bool next) {
    const int row = shownRowOf(QApplication::focusWidget());
    if (row >= 0 && !m_shownRows.isEmpty()) {
        const int wanted = next ? row + 1 : row - 1;
        const bool atEdge = next ? row == m_shownRows.back() : row == m_shownRows.front();
        if (atEdge && wanted >= 0 && wanted < m_count) {
            // Just enough that the row comes into view.
            const QRect target = cellRect(wanted);
            QScrollBar* bar = verticalScrollBar();
            // A target from 520 to 691 in a viewport 500 high scrolls by 202 and ends at 489, one
            // gap above the edge.
            if (target.bottom() >= viewport()->height())
                bar->setValue(bar->value() + target.bottom() - viewport()->height() + 1 + m_spec.gap);
            else if (target.top() < 0)
                bar->setValue(bar->value() + target.top() - m_spec.gap);
            // Moving the bar has already run layoutCells, so the wanted row now has a cell to
            // focus.
            if (ProductCell* cell = m_shown.value(m_key(wanted))) {
                cell->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void ProductGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    // Cells that stay are only moved and resized; just the newly arrived ones are bound.
    layoutCells(false);
}

// The deltas are not needed: cellRect reads the scroll bar's value itself.
void ProductGrid::scrollContentsBy(int, int) {
    layoutCells(false);
}

bool ProductGrid::viewportEvent(QEvent* event) {
    // The viewport draws nothing of its own: the cells are widgets.
    if (event->type() == QEvent::Paint)
        return true;
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace verallo
