/*
 * Works out the debt figures from the whole loaded list, not the visible rows; before a list has
 * loaded, an empty one stands in.
 */
#include "features/parties/data/suppliers_list_flow.h"

#include <algorithm>

namespace verallo {

SuppliersListFlow::SuppliersListFlow(ProviderContainer& container, QObject* parent)
    : SupplierSearchFlow(container, parent) {}

Decimal SuppliersListFlow::totalOwed() const {
    // Qualified, because the bare name would find this method itself.
    return verallo::totalOwed(book().valueOrNull().value_or(QList<Supplier>{}));
}

bool SuppliersListFlow::totalIncomplete() const {
    const QList<Supplier> list = book().valueOrNull().value_or(QList<Supplier>{});
    return std::any_of(list.begin(), list.end(),
                       [](const Supplier& supplier) { return !supplier.owedKnown(); });
}

} // namespace verallo
