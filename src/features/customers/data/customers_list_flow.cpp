/*
 * Feeds the customer list with the book, the customers that pass the search, the total owed and
 * the texts for an empty page. Changes of the book or of the membership run `read()`, which
 * recomputes all of it; a new search only filters the customers already held. `refresh()` just
 * invalidates the book, and the result returns through the subscription.
 */
#include "features/customers/data/customers_list_flow.h"

#include "core/providers.h"
#include "features/customers/data/customers_providers.h"

namespace verallo {

CustomersListFlow::CustomersListFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_subscriptions.push_back(container.listen(customersProvider, [this](const auto&) { read(); }));
    m_subscriptions.push_back(container.listen(membershipProvider, [this](const auto&) { read(); }));
    read();
}

void CustomersListFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    filter();
    emit changed();
}

CustomersListFlow::Content CustomersListFlow::content() const {
    // Judged on the whole book, unlike `m_visible`: a search without matches is still List, and
    // `noMatchText()` then gives the message.
    return m_book.when(
        [](const QList<Customer>& book) { return book.isEmpty() ? Content::Empty : Content::List; },
        [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
}

std::optional<QString> CustomersListFlow::noMatchText() const {
    if (content() != Content::List || !m_visible.isEmpty())
        return std::nullopt;
    return QStringLiteral("Sin resultados para \"%1\"").arg(m_search);
}

QString CustomersListFlow::emptyText() const {
    return m_admin
               ? QStringLiteral(
                     "Aún no tienes clientes guardados.\nGuarda a quien te compra seguido para anotar "
                     "lo que te debe.")
               : QStringLiteral("Aún no hay clientes guardados.\nPídele al administrador que lo agregue.");
}

void CustomersListFlow::refresh() {
    m_container.invalidate(customersProvider);
}

void CustomersListFlow::read() {
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    // False while the membership is loading, and corrected by the subscription once it arrives.
    m_admin = membership && *membership && (*membership)->isAdmin();
    m_book = m_container.read(customersProvider);
    m_customers = m_book.valueOrNull().value_or(QList<Customer>{});
    m_total = Decimal(0);
    // Summed over the whole book, so the search does not change it: debts of 100 and 50 give 150
    // even when only one of the two is visible. It restarts from 0 because `read()` runs many
    // times.
    for (const Customer& customer : m_customers)
        m_total += customer.owed();
    filter();
    emit changed();
}

void CustomersListFlow::filter() {
    m_visible = customersMatching(m_customers, m_search);
}

} // namespace verallo
