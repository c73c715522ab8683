/*
 * Ties the shared people search to the customer book; searching, filtering and telling are all
 * inherited.
 */
#include "features/parties/data/customer_search_flow.h"

#include "features/parties/data/customers_providers.h"

namespace verallo {

CustomerSearchFlow::CustomerSearchFlow(ProviderContainer& container, QObject* parent)
    : PartySearchFlowOf<Customer>(container, customersProvider, parent) {}

} // namespace verallo
