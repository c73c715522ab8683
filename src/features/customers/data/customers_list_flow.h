#pragma once

#include "core/money/decimal.h"
#include "features/customers/data/customer_search_flow.h"

#include <optional>

namespace verallo {

// The state of the customer book screen: the book searched, the total owed and the role. Provider changes
// recompute it and keep the search.
class CustomersListFlow : public CustomerSearchFlow {
    Q_OBJECT
public:
    // What the body shows.
    enum class Content { Loading, Error, Empty, List };

    explicit CustomersListFlow(ProviderContainer& container, QObject* parent = nullptr);

    Content content() const;
    bool isAdmin() const { return m_admin; }
    // What all the customers owe together, whatever the search hides; the card shows only above 0.
    const Decimal& totalOwed() const { return m_total; }
    bool showsTotal() const { return m_total > Decimal(0); }
    // "Sin resultados para "<búsqueda>"" when a search hides everyone; none otherwise.
    std::optional<QString> noMatch() const;
    // The empty book's message: the admin's invites to add the first customer, the seller's asks the admin.
    QString emptyText() const;

    // Reads the book again (the list's pull or refresh).
    void refresh();

protected:
    void readMore() override;

private:
    Decimal m_total;
    bool m_admin = false;
};

} // namespace verallo
