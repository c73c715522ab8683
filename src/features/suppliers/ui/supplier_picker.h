#pragma once

#include "core/state/state.h"
#include "features/suppliers/data/supplier.h"
#include "features/suppliers/data/supplier_picker_flow.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;

namespace verallo {

class HubSearchField;
class PickerRow;
class SoftDialog;
class VeralloLoader;

// The supplier picker's sheet: a search, "Nuevo proveedor" for administrators, "Sin proveedor" when the
// caller has a supplier, and the suppliers with what the shop owes each and a check on the current one. A
// choice closes it with a SupplierChoice (see supplierChoiceFrom).
class SupplierPickerSheet : public QWidget {
    Q_OBJECT
public:
    // The part of the page's height the sheet takes.
    static constexpr qreal kHeightShare = 0.65;

    SupplierPickerSheet(SoftDialog& dialog, QWidget* opener, ProviderContainer& container,
                        std::optional<QString> currentId, int height);

    SupplierPickerFlow* flow() const { return m_flow; }
    HubSearchField* searchField() const { return m_search; }
    PickerRow* newSupplierRow() const { return m_new; }
    PickerRow* noneRow() const { return m_none; }
    QList<PickerRow*> supplierRows() const;
    QLabel* messageLabel() const { return m_message; }

    // Closes the sheet with the choice.
    void choose(const SupplierChoice& choice);
    // Opens the editor for a new supplier above the caller; a saved one is chosen with its id and name.
    void createSupplier();

private:
    void refresh();
    QCoro::Task<> createFlow();

    SoftDialog& m_dialog;
    QPointer<QWidget> m_opener;
    SupplierPickerFlow* m_flow;
    HubSearchField* m_search;
    PickerRow* m_new = nullptr;
    PickerRow* m_none = nullptr;
    VeralloLoader* m_loader;
    QLabel* m_message;
    QWidget* m_rowsBox;
    QWidget* m_rowsScroll;
    QList<PickerRow*> m_rows;
    bool m_creating = false;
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
