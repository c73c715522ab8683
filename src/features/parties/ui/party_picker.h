#pragma once

#include "core/state/state.h"
#include "features/parties/data/party_choice.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace verallo {

class SoftDialog;

// Who a picker offers.
enum class PartyKind {
    // The customer book, for a sale: "Nuevo cliente" for administrators, "Quitar cliente de esta venta" when
    // the sale has a customer, and what each customer owes.
    Customer,
    // The suppliers: "Nuevo proveedor" for administrators, "Sin proveedor" when the caller has a supplier,
    // and
    // what the shop owes each.
    Supplier,
};

// Opens the picker of `kind` over the page of `context`, with a check on `currentId` (none without one), and
// gives its dialog at once; it closes with partyChoiceResult of the choice, or with nothing.
SoftDialog* openPartyPicker(PartyKind kind, QWidget* context, ProviderContainer& container,
                            std::optional<QString> currentId);

// The picker as one step: the choice, or nothing when the sheet was closed without one (the caller keeps what
// it had).
QCoro::Task<std::optional<PartyChoice>>
pickParty(PartyKind kind, QWidget* context, ProviderContainer& container, std::optional<QString> currentId);

} // namespace verallo
