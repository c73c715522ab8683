/*
 * Lays out the cost field with its currency button, an information line and the category picker.
 * The flow holds the values: refresh() copies the cost's currency texts out of it, while a
 * category chosen here goes straight back into it through a callback. The category is read from
 * the flow at construction and again in refreshOnLoad(), once a stored product has arrived.
 */
#include "features/products/ui/product_form_cost.h"

#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/theme/vr_icons.h"
#include "app/ui/text_block.h"
#include "features/products/ui/category_field.h"
#include "features/products/ui/form_field_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kInfo{0xe88f};

} // namespace

ProductFormCost::ProductFormCost(ProductFormFlow* flow, product_form::Fields& fields, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_fields(fields) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    FormFieldBox* cost =
        fields.make(FormField::Cost, QStringLiteral("Costo (CUP)"), QStringLiteral("Ej.: 1000"), true);
    m_costCurrency = product_form::currencyButton(flow, FormField::Cost);
    cost->addTrailing(m_costCurrency);
    column->addWidget(cost);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setText(kInfo.text());
    setTextStyle(icon, VrIcons::font(18), AppColors::secondaryLabel());
    infoRow->addWidget(icon, 0, Qt::AlignTop);
    // Starts empty; refresh() gives it its text, as the wording depends on the currencies and on
    // whether foreign prices are ready.
    m_info = new TextBlock(QString(), withSecondaryColor(appTextTheme().bodySmall));
    infoRow->addWidget(m_info, 1);
    column->addLayout(infoRow);
    // The callback captures the flow itself rather than this widget, so the flow has to outlive
    // the category field.
    m_category = new CategoryField(flow->container(), flow->categoryId(),
                                   [flow](const std::optional<QString>& id) { flow->setCategoryId(id); });
    column->addWidget(m_category);
}

void ProductFormCost::refresh() {
    const ProductFormFlow& flow = *m_flow;
    FormFieldBox* cost = m_fields.at(FormField::Cost);
    cost->setLabel(QStringLiteral("Costo (") + flow.currency(FormField::Cost) + QLatin1Char(')'));
    cost->setNote(flow.equivalent(FormField::Cost));
    m_costCurrency->setText(flow.currency(FormField::Cost) + QStringLiteral(" ▾"));
    m_info->setText(flow.currencyInfo());
}

// Kept apart from refresh(), which leaves the category field alone.
void ProductFormCost::refreshOnLoad() {
    m_category->setCurrentId(m_flow->categoryId());
}

} // namespace verallo
