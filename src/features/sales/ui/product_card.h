#pragma once

#include "app/ui/pop_in.h"
#include "features/sales/ui/product_cell.h"

#include <QPointer>
#include <QVariantAnimation>

#include <memory>

namespace verallo {

class FavouriteStar;
class KeyButton;
class ProductImageCache;
class ThumbFades;

// A text that pops in whenever it changes: it grows from 0.6 to full size over 360 ms with a slight
// overshoot (at once under reduced motion).
class PopText : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPopMs = 360;

    explicit PopText(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    qreal scale() const { return m_pop->scale(); }
    QVariantAnimation* animation() { return m_pop->animation(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    PopIn* m_pop;
};

// The narrow grid's cell: a 40 px thumbnail (the photo from the backend, else the name's initial), the name
// (two lines at most), a star for a favourite, the price, the stock line with its icon, and "Agregar" or
// "Una menos", the quantity and "Una más" once the product is in the cart. It swells briefly each time its
// quantity grows. The buttons stay active on a faded card: the screen answers why nothing more goes in.
class ProductCard : public ProductCell {
    Q_OBJECT
public:
    static constexpr qreal kFadedOpacity = 0.6;
    static constexpr int kThumbSide = 40;
    static constexpr int kBumpMs = 160;
    static constexpr qreal kBumpScale = 1.04;

    explicit ProductCard(std::shared_ptr<ProductImageCache> cache, QWidget* parent = nullptr);
    ~ProductCard() override;

    KeyButton* addButton() const { return m_add; }
    KeyButton* lessButton() const { return m_less; }
    KeyButton* moreButton() const { return m_more; }
    PopText* quantityText() const { return m_quantity; }
    FavouriteStar* star() const { return m_star; }
    bool isBumped() const { return m_bumped; }
    // The thumbnail shows the product's photo (not its initial).
    bool showsPhoto() const;

protected:
    void bound(const std::optional<Decimal>& previousQty, bool sameProduct) override;
    qreal inCartBorderWidth() const override { return 2; }
    void paintContent(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF thumbRect() const;
    QImage photo(qreal* opacity) const;
    void place();
    void setBumped(bool bumped);

    std::shared_ptr<ProductImageCache> m_cache;
    ThumbFades* m_fades = nullptr;
    FavouriteStar* m_star;
    KeyButton* m_add;
    QWidget* m_stepper;
    KeyButton* m_less;
    PopText* m_quantity;
    KeyButton* m_more;
    bool m_bumped = false;
    QVariantAnimation m_bump;
    CancelHandle m_unbump;
};

} // namespace verallo
