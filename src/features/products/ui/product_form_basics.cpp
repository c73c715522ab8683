/*
 * Builds the form's basic fields and routes input on the unit field to a picker. Text boxes come
 * from the shared field set and sit in one column; the initial stock exists only when the flow is
 * not editing. The constructor creates the widgets once, and refresh() then rereads the flow for
 * the texts that depend on the price's currency. The unit box is read-only, so its clicks and keys
 * go through eventFilter() to the callback the form passed in.
 */
#include "features/products/ui/product_form_basics.h"

#include "app/theme/app_colors.h"
#include "app/theme/vr_icons.h"
#include "features/products/ui/form_field_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr VrIcon kDropDown{0xe5c5};

} // namespace

// The flow and the field set are kept by pointer and reference, not owned, so both have to outlive
// this widget.
ProductFormBasics::ProductFormBasics(ProductFormFlow* flow, product_form::Fields& fields,
                                     std::function<void()> onChooseUnit, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_fields(fields), m_onChooseUnit(std::move(onChooseUnit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(fields.make(FormField::Name, QStringLiteral("Nombre"),
                                  QStringLiteral("Ej.: Refresco de lata"), false));
    FormFieldBox* price = fields.make(FormField::Price, QStringLiteral("Precio de venta (CUP)"),
                                      QStringLiteral("Ej.: 1500"), true);
    m_priceCurrency = product_form::currencyButton(flow, FormField::Price);
    price->addTrailing(m_priceCurrency);
    column->addWidget(price);
    if (!flow->isEditing()) {
        FormFieldBox* stock = fields.make(FormField::InitialStock, QStringLiteral("Stock inicial"),
                                          QStringLiteral("Ej.: 24"), true);
        stock->setNote(QStringLiteral("Lo que tienes ahora. Luego cambia con compras y ventas."));
        column->addWidget(stock);
    }
    FormFieldBox* unit = fields.make(FormField::Unit, QStringLiteral("Unidad"), QString(), false);
    unit->setNote(QStringLiteral("Cómo lo vendes: unidad, libra, caja…"));
    // Read-only still lets the box take focus, which the keys handled in eventFilter() depend on.
    unit->edit()->setReadOnly(true);
    unit->edit()->setCursor(Qt::PointingHandCursor);
    // Named, as the button the toolkit draws for it is read out by a screen reader.
    unit->edit()
        ->addAction(glyphIcon(kDropDown, 22, AppColors::secondaryLabel()), QLineEdit::TrailingPosition)
        ->setText(QStringLiteral("Elegir unidad"));
    unit->edit()->installEventFilter(this);
    column->addWidget(unit);
}

// With the price in USD the label reads "Precio de venta (USD)" and the button "USD ▾".
void ProductFormBasics::refresh() {
    const ProductFormFlow& flow = *m_flow;
    FormFieldBox* price = m_fields.at(FormField::Price);
    price->setLabel(QStringLiteral("Precio de venta (") + flow.currency(FormField::Price) + QLatin1Char(')'));
    price->setNote(flow.equivalent(FormField::Price));
    m_priceCurrency->setText(flow.currency(FormField::Price) + QStringLiteral(" ▾"));
}

bool ProductFormBasics::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fields.at(FormField::Unit)->edit()) {
        bool open = false;
        if (event->type() == QEvent::MouseButtonRelease)
            open = true;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
                   key == Qt::Key_F4 || key == Qt::Key_Down;
        }
        // Returning true consumes the event, so the line edit does not also act on Enter or the
        // arrow. Other keys, such as Tab, go on to the base class and keep moving the focus.
        if (open) {
            m_onChooseUnit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace verallo
