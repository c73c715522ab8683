#pragma once

#include "features/parties/data/supplier_search_flow.h"

#include <QString>

#include <optional>

namespace verallo {

// The supplier picker without its sheet: the list searched (as the suppliers screen searches it), and what
// the sheet offers for the role and the caller's current supplier.
class SupplierPickerFlow : public SupplierSearchFlow {
    Q_OBJECT
public:
    SupplierPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                       QObject* parent = nullptr);

    // "Nuevo proveedor": administrators only.
    bool canCreate() const { return isAdmin(); }
    // "Sin proveedor" is offered only to a caller that has a supplier already.
    bool offersNone() const { return m_currentId.has_value(); }
    const std::optional<QString>& currentId() const { return m_currentId; }
    bool isCurrent(const Supplier& supplier) const { return m_currentId == supplier.id(); }

    // Whether the sheet shows rows: the list has loaded and someone passes the search.
    bool showsRows() const { return content() == Content::List && !visible().isEmpty(); }
    // "Le debes <importe>" for a supplier the shop owes; none otherwise.
    static std::optional<QString> owedText(const Supplier& supplier);
    // With no row to show: the failure, "Sin resultados para "<búsqueda>"" for a search, or the empty list.
    QString emptyText() const;

private:
    std::optional<QString> m_currentId;
};

} // namespace verallo
