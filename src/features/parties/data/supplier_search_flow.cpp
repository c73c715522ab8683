/*
 * Adds the user's role to the supplier search by following the membership beside the list.
 */
#include "features/parties/data/supplier_search_flow.h"

#include "core/providers.h"
#include "features/parties/data/suppliers_providers.h"

namespace verallo {

SupplierSearchFlow::SupplierSearchFlow(ProviderContainer& container, QObject* parent)
    : PartySearchFlowOf<Supplier>(container, suppliersProvider, parent) {
    follow(container.listen(membershipProvider, [this](const auto&) { read(); }));
    // Virtual calls reach this class's readMore only once the base constructor is done.
    read();
}

void SupplierSearchFlow::readMore() {
    const std::optional<Membership> membership = loadedMembership(container());
    // Without a loaded membership nobody counts as administrator.
    m_admin = membership && membership->isAdmin();
}

} // namespace verallo
