#pragma once

#include "core/money/decimal.h"
#include "features/catalog/data/catalog_records.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace verallo {

class LabeledField;
class SoftDialog;

// The dialog that changes the price of one delivery zone: its municipality and province as the title, the
// price field (focused, holding the zone's price) and "Cancelar" and "Guardar precio", which is enabled only
// while the field holds a price the zone takes. It closes with the price read from the field.
class PriceDialog : public QWidget {
    Q_OBJECT
public:
    PriceDialog(SoftDialog& dialog, const DeliveryZone& zone, QWidget* parent = nullptr);

    const DeliveryZone& zone() const { return m_zone; }
    QLineEdit* field() const { return m_field; }
    LabeledField* labeledField() const { return m_labeled; }
    QPushButton* acceptButton() const { return m_accept; }

private:
    void refresh();

    DeliveryZone m_zone;
    QLineEdit* m_field;
    LabeledField* m_labeled;
    QPushButton* m_accept;
};

// Opens the price dialog of `zone` over `context` and gives it back at once.
SoftDialog* openPriceDialog(QWidget* context, const DeliveryZone& zone);

// The new price of `zone`, or none when the dialog was cancelled or closed another way.
QCoro::Task<std::optional<Decimal>> askZonePrice(QWidget* context, DeliveryZone zone);

} // namespace verallo
