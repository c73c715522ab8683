#pragma once

#include "features/products/ui/product_form_parts.h"

#include <QWidget>

#include <functional>

class QToolButton;

namespace verallo {

class ProductFormFlow;

// "Lo básico" of the product form: the name, the price with its currency, a new product's initial stock and
// the unit, which opens the unit picker on a click, Enter, Space, F4 or the down arrow.
class ProductFormBasics : public QWidget {
    Q_OBJECT
public:
    ProductFormBasics(ProductFormFlow* flow, product_form::Fields& fields, std::function<void()> onChooseUnit,
                      QWidget* parent = nullptr);

    QToolButton* priceCurrency() const { return m_priceCurrency; }

    // The price's label, note and currency as the flow has them.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ProductFormFlow* m_flow;
    product_form::Fields& m_fields;
    std::function<void()> m_onChooseUnit;
    QToolButton* m_priceCurrency = nullptr;
};

} // namespace verallo
