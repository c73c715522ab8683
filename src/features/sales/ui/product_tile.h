#pragma once

#include "features/sales/ui/product_cell.h"

#include <QPixmap>

namespace verallo {

class FavouriteStar;

// The wide grid's compact cell, without buttons: the product's brand strip on the left edge, its name (two
// lines at most), price and stock line; a star for a favourite; an accent border and a badge with the
// quantity while the product is in the cart. A tap adds, a right click asks a quantity, a long press makes
// a favourite. Faded cells are drawn at 0.55.
class ProductTile : public ProductCell {
    Q_OBJECT
public:
    static constexpr qreal kFadedOpacity = 0.55;

    explicit ProductTile(QWidget* parent = nullptr);

    FavouriteStar* star() const { return m_star; }
    // The badge's text, empty while the product is not in the cart.
    QString badgeText() const;

protected:
    void bound(const std::optional<Decimal>& previousQty, bool sameProduct) override;
    qreal inCartBorderWidth() const override { return 1.5; }
    void paintContent(QPainter& painter) override;
    // The tile as last drawn, drawn again while nothing it shows changed.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeStar();

    FavouriteStar* m_star;
    // The decoration and content as last painted; null once something they show changed. A screenful of
    // tiles is painted again at every keystroke, most of them with the product they showed before.
    QPixmap m_picture;
};

} // namespace verallo
