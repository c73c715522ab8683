#pragma once

#include "core/money/decimal.h"
#include "features/parties/data/customer_search_flow.h"

#include <optional>

namespace verallo {

// The state of the customer book screen: the book searched, the total owed and the role. Provider changes
// recompute it and keep the search.
class CustomersListFlow : public CustomerSearchFlow {
    Q_OBJECT
public:
    explicit CustomersListFlow(ProviderContainer& container, QObject* parent = nullptr);

    bool isAdmin() const { return m_admin; }
    // What all the customers owe together, whatever the search hides; the card shows only above 0.
    const Decimal& totalOwed() const { return m_total; }
    // A customer's debt could not be read: the total leaves it out.
    bool totalIncomplete() const { return m_incomplete; }
    bool showsTotal() const { return m_total > Decimal(0) || m_incomplete; }
    // The empty book's message: the admin's invites to add the first customer, the seller's asks the admin.
    QString emptyText() const;

protected:
    void readMore() override;

private:
    Decimal m_total;
    bool m_incomplete = false;
    bool m_admin = false;
};

} // namespace verallo
