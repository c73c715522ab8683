#pragma once

#include "core/state/state.h"
#include "features/parties/data/customer_picker_flow.h"
#include "features/parties/ui/party_picker_sheet.h"
#include "features/parties/ui/picker_row.h"

#include <QCoroTask>
#include <QList>
#include <QVariant>

#include <optional>

namespace verallo {

class SoftDialog;

// The customer picker's sheet: a search, "Nuevo cliente" for administrators, "Quitar cliente de esta venta"
// when the sale has a customer, and the book with what each customer owes and a check on the sale's
// customer. A choice closes it with a PickedCustomer (as a QVariantMap: "id" or nothing for the removal).
class CustomerPickerSheet : public PartyPickerSheet {
    Q_OBJECT
public:
    CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                        std::optional<QString> currentId, int height);

    CustomerPickerFlow* flow() const { return m_flow; }
    PickerRow* newCustomerRow() const { return newRow(); }
    PickerRow* removeRow() const { return noneRow(); }
    QList<PickerRow*> customerRows() const { return personRows(); }

    // Closes the sheet with the choice.
    void choose(const PickedCustomer& picked);
    void createCustomer() { createPerson(); }

protected:
    State state() const override;
    void fillRow(PickerRow* row, qsizetype index) override;
    void chooseAt(qsizetype index) override;
    void chooseNone() override { choose(PickedCustomer{}); }
    QCoro::Task<std::optional<QVariant>> createNew(QWidget* context) override;

private:
    CustomerPickerSheet(SoftDialog& dialog, QWidget* opener, CustomerPickerFlow* flow, int height);

    CustomerPickerFlow* m_flow;
};

// Opens the picker over the page of `context` for a sale whose customer is `currentId` (none without one).
// Gives the choice, or nothing when the sheet was closed without one.
QCoro::Task<std::optional<PickedCustomer>> pickCustomer(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId);
// The same, giving the sheet's dialog at once (tests).
SoftDialog* openCustomerPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId);
// The choice a closed picker dialog carries.
std::optional<PickedCustomer> pickedFrom(const QVariant& result);

} // namespace verallo
