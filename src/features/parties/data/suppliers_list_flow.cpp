#include "features/parties/data/suppliers_list_flow.h"

namespace verallo {

SuppliersListFlow::SuppliersListFlow(ProviderContainer& container, QObject* parent)
    : SupplierSearchFlow(container, parent) {}

Decimal SuppliersListFlow::totalOwed() const {
    return verallo::totalOwed(book().valueOrNull().value_or(QList<Supplier>{}));
}

} // namespace verallo
