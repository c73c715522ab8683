/*
 * Keeps a searchable copy of the customer book and the customers that match the search. A change
 * of the book goes through `read()`, which also gives a derived flow its turn in `readMore()`,
 * while a new search only filters the copy already held.
 */
#include "features/customers/data/customer_search_flow.h"

#include "features/customers/data/customers_providers.h"

namespace verallo {

CustomerSearchFlow::CustomerSearchFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    follow(container.listen(customersProvider, [this](const auto&) { read(); }));
    // Done here instead of calling `read()`, because during construction a virtual call would not
    // reach the `readMore()` of a derived class.
    m_book = container.read(customersProvider);
    m_visible = customersMatching(m_book.valueOrNull().value_or(QList<Customer>{}), m_search);
}

void CustomerSearchFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    m_visible = customersMatching(m_book.valueOrNull().value_or(QList<Customer>{}), m_search);
    emit changed();
}

QString CustomerSearchFlow::noMatchText() const {
    return QStringLiteral("Sin resultados para \"%1\"").arg(m_search);
}

void CustomerSearchFlow::read() {
    m_book = m_container.read(customersProvider);
    m_visible = customersMatching(m_book.valueOrNull().value_or(QList<Customer>{}), m_search);
    // Comes before the signal, so listeners find the derived flow's data as fresh as the book.
    readMore();
    emit changed();
}

} // namespace verallo
