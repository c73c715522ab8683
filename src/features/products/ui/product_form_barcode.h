#pragma once

#include "features/products/data/barcode_hit.h"
#include "features/products/ui/product_form_parts.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace verallo {

class AnimatedSize;
class IconButton;
class ProductFormFlow;

// "Código de barras" of the product form: the code with its scan button (Enter looks the code up) and, for a
// new product, the card of what the lookup found: "Buscando el producto…", that nothing was found, or the
// product found with "Usar estos datos" and "No, gracias". The card grows open, and the page scrolls to a
// found product through `reveal`.
class ProductFormBarcode : public QWidget {
    Q_OBJECT
public:
    ProductFormBarcode(ProductFormFlow* flow, product_form::Fields& fields, std::function<void()> onScan,
                       std::function<void(QWidget* card)> reveal, QWidget* parent = nullptr);

    IconButton* scanButton() const { return m_scan; }
    QWidget* hitCard() const { return m_hitCard; }
    QPushButton* useHitButton() const { return m_useHit; }
    QPushButton* dismissHitButton() const { return m_dismissHit; }

    // Makes the card again when what the lookup says has changed.
    void refresh();

private:
    void revealHitCard();

    ProductFormFlow* m_flow;
    std::function<void(QWidget*)> m_reveal;
    IconButton* m_scan = nullptr;
    AnimatedSize* m_hitBox = nullptr;
    QWidget* m_hitCard = nullptr;
    QVBoxLayout* m_hitLayout = nullptr;
    QPushButton* m_useHit = nullptr;
    QPushButton* m_dismissHit = nullptr;
    std::optional<BarcodeHit> m_shownHit;
    int m_shownHitState = -1;
};

} // namespace verallo
