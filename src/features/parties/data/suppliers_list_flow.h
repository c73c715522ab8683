#pragma once

#include "core/money/decimal.h"
#include "features/parties/data/supplier_search_flow.h"

namespace verallo {

// The state of the suppliers screen: the list searched, the total owed, and whether the user may add
// suppliers (administrators: the server refuses anybody else). Provider changes recompute it and keep the
// search.
class SuppliersListFlow : public SupplierSearchFlow {
    Q_OBJECT
public:
    explicit SuppliersListFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool canAdd() const { return isAdmin(); }
    // What the shop owes all its suppliers, whatever the search hides; the card shows only above 0.
    Decimal totalOwed() const;
    // A supplier's figure could not be read: the total leaves it out.
    bool totalIncomplete() const;
    bool showsTotal() const { return totalOwed() > Decimal(0) || totalIncomplete(); }
};

} // namespace verallo
