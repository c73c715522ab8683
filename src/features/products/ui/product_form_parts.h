#pragma once

#include "features/products/ui/product_form_flow.h"

#include <QString>

#include <array>

class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace verallo {

class FormFieldBox;

namespace product_form {

// The form's texts, each made by the section that shows it; the screen binds them all to the flow.
class Fields {
public:
    FormFieldBox* make(FormField field, const QString& label, const QString& hint, bool numeric);
    // Null for a text this form does not show (a new product's form has no "Activo", an edited one no
    // "Stock inicial").
    FormFieldBox* at(FormField field) const { return m_boxes[size_t(field)]; }

private:
    std::array<FormFieldBox*, kFormFieldCount> m_boxes{};
};

// A section's title, with a line under it when given.
QWidget* sectionTitle(const QString& title, const QString& subtitle = {});
// A switch with its title, and a subtitle under it lined up with the title.
QCheckBox* switchRow(QVBoxLayout* column, const QString& title, const QString& subtitle);
QPushButton* outlinedLink(const QString& label);
// The currency menu at the end of the price or the cost: it lists the flow's choices when it opens, and a
// choice changes the flow's currency.
QToolButton* currencyButton(ProductFormFlow* flow, FormField field);

} // namespace product_form

} // namespace verallo
