/*
 * Adds the role and the debt total to the searched book. On a change, the inherited read() takes
 * the list, filters it, calls readMore() here and then emits changed().
 */
#include "features/parties/data/customers_list_flow.h"

#include "core/providers.h"
#include "features/parties/data/customers_providers.h"

namespace verallo {

CustomersListFlow::CustomersListFlow(ProviderContainer& container, QObject* parent)
    : CustomerSearchFlow(container, parent) {
    // The base already follows the list, but the role needs the membership too; read() then runs
    // readMore(), which the base constructor does not.
    follow(container.listen(membershipProvider, [this](const auto&) { read(); }));
    read();
}

QString CustomersListFlow::emptyText() const {
    return m_admin
               ? QStringLiteral(
                     "Aún no tienes clientes guardados.\nGuarda a quien te compra seguido para anotar "
                     "lo que te debe.")
               : QStringLiteral("Aún no hay clientes guardados.\nPídele al administrador que lo agregue.");
}

void CustomersListFlow::readMore() {
    const std::optional<Membership> membership = loadedMembership(container());
    m_admin = membership && membership->isAdmin();
    m_total = Decimal(0);
    m_incomplete = false;
    for (const Customer& customer : book().valueOrNull().value_or(QList<Customer>{})) {
        // Known debts of 30 and 20 beside an unknown one total 50, marked incomplete.
        m_total += customer.owed();
        m_incomplete = m_incomplete || !customer.owedKnown();
    }
}

} // namespace verallo
