#pragma once

#include "features/parties/data/customer.h"
#include "features/parties/data/party_search_flow.h"

namespace verallo {

// The customer book as a screen searches it: the book as it stands, the search typed (kept trimmed) and the
// customers that pass it. The list screen and the picker build on it.
class CustomerSearchFlow : public PartySearchFlowOf<Customer> {
    Q_OBJECT
public:
    explicit CustomerSearchFlow(ProviderContainer& container, QObject* parent = nullptr);
};

} // namespace verallo
