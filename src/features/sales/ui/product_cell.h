#pragma once

#include "app/ui/press_surface.h"
#include "core/time/clock.h"
#include "features/products/data/product.h"

#include <QString>

#include <functional>
#include <optional>

namespace verallo {

// What both product cells of the new-sale grid show of a product.
struct ProductCellFacts {
    // The server's stock less what unsent operations still take.
    Decimal available;
    bool outOfStock = false;
    // Out of stock, or at most its minimum stock.
    bool low = false;
    // "Agotado", "Quedan 12" for a product sold by units, "Quedan 2,5 kg" otherwise.
    QString stockText;
    QString priceText;
    // The name, the price and the stock, for screen readers.
    QString accessibleLabel;

    static ProductCellFacts of(const Product& product);
};

// A cell's product against the cart, and what its gestures do.
struct ProductCellModel {
    Product product;
    // None while the product is not in the cart.
    std::optional<Decimal> inCartQty;
    // The cart holds all the available stock (never for a product without stock).
    bool atLimit = false;
    bool favourite = false;
    std::function<void()> onAdd;
    std::function<void()> onToggleFavourite;
    std::function<void()> onAskQuantity;
    // One less of the product's cart line (the narrow card's "Una menos").
    std::function<void()> onStepDown;
};

// The star of a favourite cell: the accent star of `size` px, named "Favorito" for screen readers. It takes
// no taps.
class FavouriteStar : public QWidget {
    Q_OBJECT
public:
    explicit FavouriteStar(int size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};

// The base of the new-sale grid's cells: a card of the list kind that a tap adds from (except at the limit,
// where it takes no tap), a long press makes a favourite and a right click (or the menu key) asks a quantity
// of. Faded cells (out of stock or at the limit) are drawn at the cell's faded opacity. Cells are bound again
// and again as the grid scrolls and the cart changes.
class ProductCell : public Surface {
    Q_OBJECT
public:
    static constexpr Millis kLongPress{500};

    // `fadedOpacity`: how faded cells are drawn.
    explicit ProductCell(qreal fadedOpacity, QWidget* parent = nullptr);
    ~ProductCell() override;

    void bind(ProductCellModel model);
    const ProductCellModel& model() const { return m_model; }
    const ProductCellFacts& facts() const { return m_facts; }
    const QString& productId() const { return m_model.product.id(); }
    bool isFaded() const { return m_facts.outOfStock || m_model.atLimit; }

protected:
    // After a bind: `previousQty` is the quantity before it for the same product, none for another one.
    virtual void bound(const std::optional<Decimal>& previousQty, bool sameProduct) = 0;
    // The accent border around a cell whose product is in the cart.
    virtual qreal inCartBorderWidth() const = 0;

    // The product's name wrapped in `font` at `width`, at most `maxLines` lines; kept until one of them or
    // the name changes, so that painting a screenful of cells lays out no text.
    const QStringList& nameLines(const QFont& font, qreal width, int maxLines) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes `model` whole: its facts, look, label and tap. `sameProduct`: it shows the product shown before.
    void apply(ProductCellModel model, bool sameProduct);
    void longPressed();
    void cancelLongPress();
    std::function<void()> tapAction() const;

    qreal m_fadedOpacity;
    ProductCellModel m_model;
    ProductCellFacts m_facts;
    CancelHandle m_longPress;
    bool m_holding = false;
    bool m_longPressDone = false;
    bool m_rightPressed = false;
    mutable QString m_linesKey;
    mutable QStringList m_lines;
};

} // namespace verallo
