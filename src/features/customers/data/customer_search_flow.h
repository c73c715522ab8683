#pragma once

#include "core/state/state.h"
#include "features/customers/data/customer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace verallo {

// The customer book as a screen searches it: the book as it stands, the search typed (kept trimmed) and the
// customers that pass it. The list screen and the picker build on it.
class CustomerSearchFlow : public QObject {
    Q_OBJECT
public:
    explicit CustomerSearchFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    const AsyncValue<QList<Customer>>& book() const { return m_book; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    // Those who pass the search, in the book's order.
    const QList<Customer>& visible() const { return m_visible; }
    // "Sin resultados para "<búsqueda>"".
    QString noMatchText() const;

signals:
    // The book, the search or what the screen adds to them changed.
    void changed();

protected:
    // Reads the book again and tells; a flow that watches more calls it on their changes too.
    void read();
    // What a flow takes from the providers besides the book, before `changed`.
    virtual void readMore() {}
    void follow(ProviderSubscription subscription) { m_subscriptions.push_back(std::move(subscription)); }

private:
    ProviderContainer& m_container;
    AsyncValue<QList<Customer>> m_book = AsyncValue<QList<Customer>>::loading();
    QString m_search;
    QList<Customer> m_visible;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
