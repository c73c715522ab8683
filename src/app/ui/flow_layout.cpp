/*
 * Packs items from left to right and wraps them onto new lines. The private arrange pass does both
 * the measuring and the placing: heightForWidth runs it without touching the items, setGeometry
 * runs it again to move them, so the height asked for and the lines drawn come from the same
 * arithmetic. Adding or taking an item invalidates the layout, which makes Qt ask for its sizes
 * again. The layout owns its items until takeAt hands one out.
 */
#include "app/ui/flow_layout.h"

#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace verallo {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt passes ownership to this loop and gives null once the list is empty, which ends it.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addSpacing(int width) {
    addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

// Room for the widest and the tallest single item is enough, since the others can wrap below;
// heightForWidth asks for the height of the further lines.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    // Starts true so that the first item gets no gap: items 50 and 30 wide with a spacing of 8
    // give 50 + 38 = 88.
    bool afterSpacer = true;
    for (QLayoutItem* item : m_items) {
        if (item->spacerItem()) {
            width += item->sizeHint().width();
            afterSpacer = true;
            continue;
        }
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (afterSpacer ? 0 : m_horizontal);
        afterSpacer = false;
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
        int x;
    };
    QList<Placed> line;
    int y = area.top();
    int lineEnd = 0;
    int lineHeight = 0;
    bool afterSpacer = false;
    // Items wait in `line` until it is complete because centring needs the final line height: one
    // 20 high in a line of 32 sits 6 down.
    const auto flush = [&] {
        for (const Placed& placed : line)
            if (apply)
                placed.item->setGeometry(
                    QRect(QPoint(area.left() + placed.x, y + (lineHeight - placed.size.height()) / 2),
                          placed.size));
        y += lineHeight;
        line.clear();
        lineEnd = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->spacerItem()) {
            // A spacer stands for the gap itself, and only between items of one line.
            if (!line.isEmpty()) {
                lineEnd += item->sizeHint().width();
                afterSpacer = true;
            }
            continue;
        }
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // The floor of 1 keeps a width of zero or less from reaching the item.
        size.setWidth(std::min(size.width(), std::max(1, area.width())));
        const int gap = line.isEmpty() || afterSpacer ? 0 : m_horizontal;
        afterSpacer = false;
        // With 100 to fill and a spacing of 8, a 60 and a 32 fit exactly, while a 60 and a 40 need
        // 108 and wrap. An empty line takes its item whatever the width.
        if (!line.isEmpty() && lineEnd + gap + size.width() > area.width()) {
            flush();
            // Added only between lines, so the total has no spacing after the last one.
            y += m_vertical;
            line.append({item, size, 0});
            lineEnd = size.width();
            lineHeight = size.height();
            continue;
        }
        line.append({item, size, lineEnd + gap});
        lineEnd += gap + size.width();
        lineHeight = std::max(lineHeight, size.height());
    }
    if (!line.isEmpty())
        flush();
    const QMargins margins = contentsMargins();
    return y - area.top() + margins.top() + margins.bottom();
}

} // namespace verallo
