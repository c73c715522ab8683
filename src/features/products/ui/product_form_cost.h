#pragma once

#include "features/products/ui/product_form_parts.h"

#include <QWidget>

class QToolButton;

namespace verallo {

class CategoryField;
class ProductFormFlow;
class TextBlock;

// "Costo y categoría" of the product form: the cost with its currency, the line about currencies under it
// and the category.
class ProductFormCost : public QWidget {
    Q_OBJECT
public:
    ProductFormCost(ProductFormFlow* flow, product_form::Fields& fields, QWidget* parent = nullptr);

    QToolButton* costCurrency() const { return m_costCurrency; }
    TextBlock* currencyInfo() const { return m_info; }
    CategoryField* categoryField() const { return m_category; }

    // The cost's label, note and currency and the currency line as the flow has them.
    void refresh();
    // The category the flow loaded.
    void refreshOnLoad();

private:
    ProductFormFlow* m_flow;
    product_form::Fields& m_fields;
    QToolButton* m_costCurrency = nullptr;
    TextBlock* m_info = nullptr;
    CategoryField* m_category = nullptr;
};

} // namespace verallo
