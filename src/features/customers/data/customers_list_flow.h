#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/customers/data/customer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The state of the customer book screen: the book as the server gave it, the search typed and the customers
// that pass it, the total owed and the role. Provider changes recompute it and keep the search.
class CustomersListFlow : public QObject {
    Q_OBJECT
public:
    // What the body shows.
    enum class Content { Loading, Error, Empty, List };

    explicit CustomersListFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }

    // The search, stored trimmed.
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);

    Content content() const;
    bool isAdmin() const { return m_admin; }
    // Every customer of the book, and those that pass the search, in the server's order.
    const QList<Customer>& customers() const { return m_customers; }
    const QList<Customer>& visible() const { return m_visible; }
    // What all the customers owe together, whatever the search hides; the card shows only above 0.
    const Decimal& totalOwed() const { return m_total; }
    bool showsTotal() const { return m_total > Decimal(0); }
    // "Sin resultados para "<búsqueda>"" when a search hides everyone; none otherwise.
    std::optional<QString> noMatchText() const;
    // The empty book's message: the admin's invites to add the first customer, the seller's asks the admin.
    QString emptyText() const;

    // Reads the book again (the list's pull or refresh).
    void refresh();

signals:
    // The book, the role or the search changed.
    void changed();

private:
    void read();
    void filter();

    ProviderContainer& m_container;
    QString m_search;
    AsyncValue<QList<Customer>> m_book = AsyncValue<QList<Customer>>::loading();
    QList<Customer> m_customers;
    QList<Customer> m_visible;
    Decimal m_total;
    bool m_admin = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
