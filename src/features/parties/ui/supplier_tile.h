#pragma once

#include "features/parties/data/supplier.h"
#include "features/parties/ui/party_tile.h"

#include <functional>

namespace verallo {

// One supplier of the suppliers screen: the name, the last purchase (or the phone, or "Sin compras"), and
// at the end what the shop owes in the warning colour, or a check in the success colour. A tap opens the
// supplier's page.
class SupplierTile : public PartyTile {
    Q_OBJECT
public:
    explicit SupplierTile(std::function<void(const QString& id)> onOpen, QWidget* parent = nullptr);

    void setSupplier(const Supplier& supplier);
    const QString& supplierId() const { return partyId(); }
    const SupplierRowTexts& texts() const { return m_texts; }

private:
    SupplierRowTexts m_texts;
};

} // namespace verallo
