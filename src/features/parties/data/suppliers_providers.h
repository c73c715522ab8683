#pragma once

#include "core/state/state.h"
#include "features/parties/data/supplier.h"
#include "features/parties/data/supplier_repository.h"

#include <QList>
#include <QString>

#include <memory>

namespace verallo {

extern const Provider<std::shared_ptr<SupplierRepository>> supplierRepositoryProvider;

// The suppliers of the current business in the server's order. Empty without a membership, and for a member
// who is not an administrator unless the shop lets sellers receive goods; neither asks the server. Online
// only, never kept: a failure is the provider's error. Dropped when nothing watches it; computed again when
// the membership changes and after every supplier write.
extern const FutureProvider<QList<Supplier>> suppliersProvider;

// The purchases of one supplier, by supplier id, in the server's order; administrators only (empty for
// anybody else, without a call). Online only. Dropped when nothing watches it.
extern const Family<FutureProvider<QList<SupplierPurchase>>, QString> supplierPurchasesProvider;

} // namespace verallo
