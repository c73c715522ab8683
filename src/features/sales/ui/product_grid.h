#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMargins>

#include <functional>

namespace verallo {

class ProductCell;

// The cells of a grid: at most `maxWidth` wide (as many columns as fit), `height` high, `gap` apart both
// ways, inside `margins`.
struct GridSpec {
    int maxWidth = 200;
    int height = 172;
    int gap = 10;
    QMargins margins;

    bool operator==(const GridSpec& other) const = default;
};

// A scrolling grid of product cells that builds only the cells on screen: scrolling or filtering moves,
// reuses and binds a screenful of cells, so a list of tens of thousands of products costs what one screen
// costs. A cell stays with its product (by key) while that product stays on screen, so a cell keeps its
// state (an animation running) when the list is sorted or filtered again.
class ProductGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    using MakeCell = std::function<ProductCell*(QWidget* parent)>;
    using BindCell = std::function<void(ProductCell* cell, int row)>;
    using KeyOf = std::function<QString(int row)>;

    ProductGrid(MakeCell make, BindCell bind, KeyOf key, QWidget* parent = nullptr);
    ~ProductGrid() override;

    void setSpec(const GridSpec& spec);
    const GridSpec& spec() const { return m_spec; }
    // A new list of `count` rows: back to the top when `toTop`; the cells on screen are bound again.
    void setCount(int count, bool toTop = false);
    int count() const { return m_count; }
    // The same rows with new state (the cart changed): the cells on screen are bound again.
    void rebind();

    // The columns for `usable` width: enough that no cell is wider than `maxWidth`.
    static int columnsFor(int usable, int maxWidth, int gap);
    int columns() const;
    // Row `row`'s cell in viewport coordinates.
    QRect cellRect(int row) const;
    // The cell of the product with `key` while it is on screen; null otherwise.
    ProductCell* cellFor(const QString& key) const;
    // The cells on screen, in row order.
    QList<ProductCell*> shownCells() const;
    // How many cells were ever made (they are reused).
    int builtCells() const { return int(m_made); }
    void scrollToRow(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    // Tab from the last cell on screen goes on to the next row, which scrolls into view (Shift+Tab likewise
    // from the first); every product can be reached by keys alone.
    bool focusNextPrevChild(bool next) override;

private:
    void updateScrollRange();
    void layoutCells(bool bindAll);
    // The row of `widget`'s cell among those on screen; -1 for none.
    int shownRowOf(const QWidget* widget) const;
    qreal cellWidth() const;

    MakeCell m_make;
    BindCell m_bind;
    KeyOf m_key;
    GridSpec m_spec;
    int m_count = 0;
    QHash<QString, ProductCell*> m_shown;
    QList<int> m_shownRows;
    QList<ProductCell*> m_free;
    // The cells on screen in the order the focus chain was last given.
    QList<ProductCell*> m_tabOrder;
    size_t m_made = 0;
};

} // namespace verallo
