/*
 * Keeps one customer's page in step with the customer book, that customer's sales and the
 * collections waiting in the outbox. A change in any of them runs read(), which rebuilds the lists
 * from scratch and emits changed(). The text and tone methods derive their answers from that state
 * on demand. Actions write elsewhere and invalidate providers, so their effect comes back through
 * the same path.
 */
#include "features/parties/data/customer_detail_flow.h"

#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/parties/data/customers_providers.h"
#include "features/parties/data/remove_party.h"
#include "features/sales/data/receivables.h"

namespace verallo {

CustomerDetailFlow::CustomerDetailFlow(ProviderContainer& container, QString customerId, QObject* parent)
    : PartyPageFlowOf(container, std::move(customerId), customersProvider, parent) {
    const auto update = [this](const auto&) { read(); };
    follow(container.listen(customerSalesProvider(m_id), update));
    follow(container.listen(collectsInFlightProvider, update));
    // Inside a constructor this virtual call reaches this class's read(), which the base
    // constructor could not have done, so the lists are filled before the page first asks.
    read();
}

CustomerDetailFlow::SalesState CustomerDetailFlow::salesState() const {
    // The error is tested first, so a failed reload shows as Error even when an earlier value is
    // still held.
    if (m_sales.hasError())
        return SalesState::Error;
    if (m_sales.isLoading() || !m_sales.hasValue())
        return SalesState::Loading;
    return SalesState::Ready;
}

CustomerDetailFlow::Tone CustomerDetailFlow::tone() const {
    if (!m_party || !m_party->isOwing())
        return Tone::Settled;
    return m_party->overLimit() ? Tone::OverLimit : Tone::Owing;
}

QString CustomerDetailFlow::owedText() const {
    // A record that is not there yet also gives the settled text, matching tone().
    if (!m_party || !m_party->isOwing())
        return QStringLiteral("Al día");
    return QStringLiteral("Debe ") + Money::cup(m_party->owed());
}

std::optional<QString> CustomerDetailFlow::overLimitText() const {
    if (!m_party || !m_party->overLimit())
        return std::nullopt;
    return QStringLiteral("Pasa su límite de crédito (") + Money::cup(*m_party->creditLimit()) +
           QLatin1Char(')');
}

QString CustomerDetailFlow::boughtText() const {
    return QStringLiteral("Ha comprado ") + Money::cup(m_party ? m_party->totalBought() : Decimal(0)) +
           QStringLiteral(" en total");
}

QString CustomerDetailFlow::reminderText() const {
    if (!canRemind())
        return {};
    const QString name = m_party->name();
    if (m_pending.size() == 1) {
        const CustomerSale& sale = m_pending.front();
        // Qualified because the member of the same name hides the free function.
        return verallo::reminderText(sale.total, sale.soldAt, sale.saleNumber, m_shopName, name);
    }
    // Count and total must cover the same sales. With 900 owed over sales of 300, 200 and 400, the
    // last being collected, the text names 2 purchases and 500.
    return QStringLiteral("Hola ") + name + QStringLiteral(", te escribo de ") + m_shopName +
           QStringLiteral(". Te recuerdo que tienes ") + QString::number(m_pending.size()) +
           QStringLiteral(" compras pendientes de pago, en total ") +
           Money::cup(m_party->owed() - m_owedInFlight) + QStringLiteral(". ¡Gracias!");
}

void CustomerDetailFlow::refresh() {
    refreshPerson();
    m_container.invalidate(customerSalesProvider(m_id));
}

QCoro::Task<CollectOutcome> CustomerDetailFlow::collect(CustomerSale sale) {
    // Container and id are taken before the await, so the code after it touches no member even if
    // the page has closed and destroyed this flow.
    ProviderContainer& container = m_container;
    const QString customerId = m_id;
    CollectOutcome outcome = co_await collectCreditSale(container, sale.id, sale.total);
    // Without a collected outcome nothing is invalidated and the page keeps its current data.
    if (outcome.collected()) {
        container.invalidate(receivablesProvider);
        container.invalidate(customersProvider);
        container.invalidate(customerSalesProvider(customerId));
    }
    co_return outcome;
}

QCoro::Task<BusinessCallOutcome> CustomerDetailFlow::remove() {
    return removeParty(m_container, m_container.read(customerRepositoryProvider), customersProvider, m_id,
                       QStringLiteral("Removing a customer"));
}

void CustomerDetailFlow::read() {
    m_shopName = shopNameOf(readPerson());
    // Must be stored before salesState() is asked below, because that judges m_sales.
    m_sales = m_container.read(customerSalesProvider(m_id));
    const QSet<QString> inFlight = m_container.read(collectsInFlightProvider);
    m_pending.clear();
    m_collected.clear();
    // Reset with the lists: read() runs many times, and a leftover sum would be subtracted again
    // from the reminder's total.
    m_owedInFlight = 0;
    if (salesState() == SalesState::Ready)
        for (const CustomerSale& sale : *m_sales.valueOrNull()) {
            // The pending flag is tested before the outbox, so a sale the server already reports
            // as collected is listed as such even if its id is still in flight.
            if (!sale.pending)
                m_collected.append(sale);
            else if (inFlight.contains(sale.id))
                m_owedInFlight += sale.total;
            else
                m_pending.append(sale);
        }
    emit changed();
}

QString customerSaleSubtitle(const CustomerSale& sale) {
    // Converted to local time first so the day is the one the shop saw; a sale without a time
    // passes an invalid date on.
    return spanishShortDate(sale.soldAt ? sale.soldAt->toLocalTime().date() : QDate()) +
           QStringLiteral(" · N.º ") + QString::number(sale.saleNumber);
}

} // namespace verallo
