#pragma once

#include "core/state/state.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/customer_repository.h"

#include <QList>
#include <QString>

#include <memory>

namespace verallo {

// "customers:" and the business id: where the offline copy of the customer book is kept (under the offline
// cache's own prefix).
QString customersCacheKey(const QString& businessId);

extern const Provider<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;

// The customer book of the current business in the server's order; empty without a membership. Read from the
// server, else from the copy of the last read (silently: no banner speaks for it); fails with nothing kept or
// on a lasting refusal. Dropped when nothing watches it; computed again when the membership changes.
extern const FutureProvider<QList<Customer>> customersProvider;

// The sales of one customer, by customer id; empty without a membership. Online only, never kept. Dropped
// when nothing watches it.
extern const Family<FutureProvider<QList<CustomerSale>>, QString> customerSalesProvider;

} // namespace verallo
