#pragma once

#include "features/parties/data/party_search_flow.h"
#include "features/parties/data/supplier.h"

namespace verallo {

// The supplier list as a screen searches it: the list as it stands, the search typed (kept trimmed), the
// suppliers that pass it and the role. The suppliers screen and the picker build on it, so both search alike.
class SupplierSearchFlow : public PartySearchFlowOf<Supplier> {
    Q_OBJECT
public:
    explicit SupplierSearchFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool isAdmin() const { return m_admin; }

protected:
    void readMore() override;

private:
    bool m_admin = false;
};

} // namespace verallo
