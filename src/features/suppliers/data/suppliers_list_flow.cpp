/*
 * Extends the shared supplier search with a debt total, a no-match text and a refresh; the total
 * runs over the whole list, so a search does not change it.
 */
#include "features/suppliers/data/suppliers_list_flow.h"

#include "features/suppliers/data/suppliers_providers.h"

namespace verallo {

SuppliersListFlow::SuppliersListFlow(ProviderContainer& container, QObject* parent)
    : SupplierSearchFlow(container, parent) {}

Decimal SuppliersListFlow::totalOwed() const {
    return verallo::totalOwed(list().valueOrNull().value_or(QList<Supplier>{}));
}

std::optional<QString> SuppliersListFlow::noMatch() const {
    // Only a loaded list with suppliers can lack a match.
    if (content() != Content::List || !visible().isEmpty())
        return std::nullopt;
    return noMatchText();
}

void SuppliersListFlow::refresh() {
    container().invalidate(suppliersProvider);
}

} // namespace verallo
