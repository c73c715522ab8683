/*
 * Asks for a new price for one delivery zone and hands it to the coroutine that waits for it.
 * parseZonePrice judges the text at every change and again on submit; an accepted price closes the
 * dialog as decimal text, which askZonePrice turns back into a Decimal. Closing without a price
 * yields an empty result.
 */
#include "features/catalog/ui/price_dialog.h"

#include "app/theme/theme.h"
#include "app/ui/dialog_card.h"
#include "app/ui/labeled_field.h"
#include "app/ui/soft_dialog.h"
#include "app/ui/text_block.h"
#include "features/catalog/data/delivery_flow.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

namespace {

constexpr int kCardWidth = 340;

} // namespace

PriceDialog::PriceDialog(SoftDialog& dialog, const DeliveryZone& zone, QWidget* parent)
    : QWidget(parent), m_zone(zone), m_field(new QLineEdit) {
    setObjectName(QStringLiteral("priceDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    outer->addWidget(DialogCard::withColumn(kCardWidth, column));
    column->addWidget(
        new TextBlock(zone.municipality + QStringLiteral(" · ") + zone.province, appTextTheme().titleLarge));
    m_field->setObjectName(QStringLiteral("price"));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setText(zonePriceText(zone.price));
    m_labeled = new LabeledField(QStringLiteral("Precio de mensajería (CUP)"), m_field);
    column->addWidget(m_labeled);
    column->addSpacing(8);
    m_accept = addDialogButtons(column, dialog, QStringLiteral("Cancelar"), QStringLiteral("Guardar precio"));
    // The pointer turns null if the dialog is destroyed, so a late submit does not touch it.
    QPointer<SoftDialog> guarded(&dialog);
    // Return reaches this even while the button is disabled, so the text is parsed again here. The
    // isClosing check keeps a second Return from popping a dialog that is already on its way out.
    const auto submit = [this, guarded] {
        const std::optional<Decimal> price = parseZonePrice(m_field->text());
        if (price && guarded && !guarded->isClosing())
            guarded->pop(price->toString());
    };
    connect(m_accept, &QPushButton::clicked, this, submit);
    connect(m_field, &QLineEdit::returnPressed, this, submit);
    connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The price was set before textChanged was connected, so the first check has to be made by
    // hand.
    refresh();
}

void PriceDialog::refresh() {
    const bool valid = parseZonePrice(m_field->text()).has_value();
    // An empty field is refused too: a zone always has its price.
    m_labeled->setError(valid ? QString() : DeliveryFlow::kPriceRefused);
    m_accept->setEnabled(valid);
}

SoftDialog* openPriceDialog(QWidget* context, const DeliveryZone& zone) {
    PriceDialog* content = nullptr;
    // The lambda captures locals by reference, which holds only because it runs before
    // openSoftDialog returns; PriceDialog keeps its own copy of the zone.
    SoftDialog* dialog = openSoftDialog(context, [&zone, &content](SoftDialog& host) {
        content = new PriceDialog(host, zone);
        return content;
    });
    // The dialog takes the focus for itself once built; the field is where the user types.
    if (content)
        content->field()->setFocus(Qt::PopupFocusReason);
    return dialog;
}

// The zone is taken by value so that the coroutine keeps its own copy while it is suspended.
QCoro::Task<std::optional<Decimal>> askZonePrice(QWidget* context, DeliveryZone zone) {
    const QVariant value = co_await openPriceDialog(context, zone)->result();
    if (!value.isValid())
        co_return std::nullopt;
    co_return Decimal::parse(value.toString());
}

} // namespace verallo
