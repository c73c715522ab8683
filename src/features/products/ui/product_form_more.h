#pragma once

#include "features/products/ui/product_form_parts.h"

#include <QObject>

class QCheckBox;
class QVBoxLayout;
class QWidget;

namespace verallo {

class AnimatedSize;
class Chevron;
class FoldHeader;
class ProductDiscountSection;
class ProductFormFlow;
class ProductPriceTiersSection;

// "Más opciones" of the product form, a card that folds: a new product's description, the pack size, the
// fraction switch, the minimum stock and the catalogue switch; an edited product's price tiers and
// discount (made once it has loaded, as they start from its price) and "Activo". The card goes straight into
// the form's column, which its shadow needs room in; this object lives as long as the card.
class ProductFormMore : public QObject {
    Q_OBJECT
public:
    ProductFormMore(ProductFormFlow* flow, product_form::Fields& fields);

    // The card, for the form's column.
    QWidget* widget() const { return m_card; }

    FoldHeader* header() const { return m_header; }
    AnimatedSize* body() const { return m_body; }
    QCheckBox* fractionSwitch() const { return m_fraction; }
    QCheckBox* catalogSwitch() const { return m_catalog; }
    QCheckBox* activeSwitch() const { return m_active; }
    ProductPriceTiersSection* tiers() const { return m_tiers; }
    // Null until the edited product is loaded.
    ProductDiscountSection* discount() const { return m_discount; }

    // The switches, the pack size's unit and the fold as the flow has them.
    void refresh();
    // Makes the tiers and the discount once the edited product has loaded.
    void refreshOnLoad();

private:
    ProductFormFlow* m_flow;
    product_form::Fields& m_fields;
    QWidget* m_card = nullptr;
    FoldHeader* m_header = nullptr;
    AnimatedSize* m_body = nullptr;
    Chevron* m_chevron = nullptr;
    QCheckBox* m_fraction = nullptr;
    QCheckBox* m_catalog = nullptr;
    QCheckBox* m_active = nullptr;
    QWidget* m_discountSlot = nullptr;
    ProductPriceTiersSection* m_tiers = nullptr;
    ProductDiscountSection* m_discount = nullptr;
    bool m_tiersBuilt = false;
};

} // namespace verallo
