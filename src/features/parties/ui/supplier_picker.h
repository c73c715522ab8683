#pragma once

#include "core/state/state.h"
#include "features/parties/data/supplier.h"
#include "features/parties/data/supplier_picker_flow.h"
#include "features/parties/ui/party_picker_sheet.h"
#include "features/parties/ui/picker_row.h"

#include <QCoroTask>
#include <QList>
#include <QVariant>

#include <optional>

namespace verallo {

class SoftDialog;

// The supplier picker's sheet: a search, "Nuevo proveedor" for administrators, "Sin proveedor" when the
// caller has a supplier, and the suppliers with what the shop owes each and a check on the current one. A
// choice closes it with a SupplierChoice (see supplierChoiceFrom).
class SupplierPickerSheet : public PartyPickerSheet {
    Q_OBJECT
public:
    SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                        std::optional<QString> currentId, int height);

    SupplierPickerFlow* flow() const { return m_flow; }
    PickerRow* newSupplierRow() const { return newRow(); }
    QList<PickerRow*> supplierRows() const { return personRows(); }

    // Closes the sheet with the choice.
    void choose(const SupplierChoice& choice);
    // Opens the editor for a new supplier above the caller; a saved one is chosen with its id and name.
    void createSupplier() { createPerson(); }

protected:
    State state() const override;
    void fillRow(PickerRow* row, qsizetype index) override;
    void chooseAt(qsizetype index) override;
    void chooseNone() override { choose(SupplierChoice{}); }
    QCoro::Task<std::optional<QVariant>> createNew(QWidget* context) override;

private:
    SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, SupplierPickerFlow* flow, int height);

    SupplierPickerFlow* m_flow;
};

// Opens the picker over the page of `context` for a caller whose supplier is `currentId` (none without
// one). Gives the choice, or nothing when the sheet was closed without one (the caller keeps its supplier).
QCoro::Task<std::optional<SupplierChoice>> pickSupplier(QWidget* context, ProviderContainer& container,
                                                        std::optional<QString> currentId);
// The same, giving the sheet's dialog at once.
SoftDialog* openSupplierPicker(QWidget* context, ProviderContainer& container,
                               std::optional<QString> currentId);
// The choice a closed picker dialog carries; none when it was closed without one.
std::optional<SupplierChoice> supplierChoiceFrom(const QVariant& result);

} // namespace verallo
