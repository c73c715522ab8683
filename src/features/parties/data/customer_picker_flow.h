#pragma once

#include "features/parties/data/customer_search_flow.h"
#include "features/parties/data/party_choice.h"

#include <QString>

#include <optional>

namespace verallo {

// The choice made in the customer picker: a customer (tapped or just created; the picker gives no name), or,
// with no id, the removal of the sale's customer.
using PickedCustomer = PartyChoice;

// The customer picker without its sheet: the book searched, and what the sheet offers for the role it was
// opened with and the sale's current customer.
class CustomerPickerFlow : public CustomerSearchFlow {
    Q_OBJECT
public:
    // The role is taken once, now: only an administrator may create customers from the sheet.
    CustomerPickerFlow(ProviderContainer& container, std::optional<QString> currentId,
                       QObject* parent = nullptr);

    bool canCreate() const { return m_admin; }
    // "Quitar cliente de esta venta" is offered only for a sale that has a customer.
    bool offersRemoval() const { return m_currentId.has_value(); }
    const std::optional<QString>& currentId() const { return m_currentId; }
    bool isCurrent(const Customer& customer) const { return m_currentId == customer.id(); }

    // Empty also when a search hides everybody.
    Content content() const;
    // "Debe <importe> <moneda base>" for a customer who owes; none otherwise.
    static std::optional<QString> owedText(const Customer& customer);
    // With nobody to show: the failure, "Sin resultados para "<búsqueda>"" for a search, or the empty book.
    QString emptyText() const;

private:
    std::optional<QString> m_currentId;
    bool m_admin = false;
};

} // namespace verallo
