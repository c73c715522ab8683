/*
 * Keeps the supplier list, the search and the suppliers that pass it in step. A provider change
 * runs read(), which takes the list and role anew and applies the search already held; setSearch()
 * filters the held list without reading again. Both finish with changed().
 */
#include "features/suppliers/data/supplier_search_flow.h"

#include "core/providers.h"
#include "features/suppliers/data/suppliers_providers.h"

namespace verallo {

SupplierSearchFlow::SupplierSearchFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    const auto update = [this](const auto&) { read(); };
    m_subscriptions.push_back(container.listen(suppliersProvider, update));
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    read();
}

void SupplierSearchFlow::setSearch(const QString& text) {
    const QString trimmed = text.trimmed();
    // Compared after trimming: going from "ana" to "ana " filters nothing and emits nothing.
    if (trimmed == m_search)
        return;
    m_search = trimmed;
    m_visible = suppliersMatching(m_list.valueOrNull().value_or(QList<Supplier>{}), m_search);
    emit changed();
}

SupplierSearchFlow::Content SupplierSearchFlow::content() const {
    return m_list.when(
        [](const QList<Supplier>& list) { return list.isEmpty() ? Content::Empty : Content::List; },
        [] { return Content::Loading; }, [](std::exception_ptr) { return Content::Error; });
}

QString SupplierSearchFlow::noMatchText() const {
    return QStringLiteral("Sin resultados para \"%1\"").arg(m_search);
}

void SupplierSearchFlow::read() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    m_admin = membership && membership->isAdmin();
    m_list = m_container.read(suppliersProvider);
    // A list without a value filters as an empty one; content() tells why there are no rows.
    m_visible = suppliersMatching(m_list.valueOrNull().value_or(QList<Supplier>{}), m_search);
    emit changed();
}

} // namespace verallo
