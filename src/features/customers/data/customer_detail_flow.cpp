/*
 * Holds the state behind one customer's page and keeps it in step with four providers: the
 * membership, the customer book, this customer's sales and the collections under way. A change in
 * one of them runs `read()`, which rebuilds the state and emits `changed`; the texts and the tone
 * are worked out from that state when asked for. `refresh()` and `collect()` do not edit the state
 * themselves: they invalidate providers, and the new values come back through the subscriptions.
 */
#include "features/customers/data/customer_detail_flow.h"

#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/spanish_dates.h"
#include "features/customers/data/customers_providers.h"
#include "features/parties/data/remove_party.h"
#include "features/sales/data/receivables.h"

namespace verallo {

CustomerDetailFlow::CustomerDetailFlow(ProviderContainer& container, QString customerId, QObject* parent)
    : QObject(parent), m_container(container), m_customerId(std::move(customerId)) {
    // One handler serves the four sources because `read()` takes everything again, whichever of
    // them changed.
    const auto update = [this](const auto&) { read(); };
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(customersProvider, update));
    m_subscriptions.push_back(container.listen(customerSalesProvider(m_customerId), update));
    m_subscriptions.push_back(container.listen(collectsInFlightProvider, update));
    // Fills the state for the first time. Nobody can be connected to this object yet, so its
    // creator reads the getters instead of waiting for `changed`.
    read();
}

CustomerDetailFlow::SalesState CustomerDetailFlow::salesState() const {
    // The error is tested first, so a failure shows even if an earlier value is still held. In the
    // same way a reload counts as Loading although old sales may be there.
    if (m_sales.hasError())
        return SalesState::Error;
    if (m_sales.isLoading() || !m_sales.hasValue())
        return SalesState::Loading;
    return SalesState::Ready;
}

CustomerDetailFlow::Tone CustomerDetailFlow::tone() const {
    // A customer not found in the book counts as settled here and as "Al día" in `owedText()`, so
    // colour and text agree while the book loads.
    if (!m_customer || !m_customer->isOwing())
        return Tone::Settled;
    return m_customer->overLimit() ? Tone::OverLimit : Tone::Owing;
}

QString CustomerDetailFlow::owedText() const {
    if (!m_customer || !m_customer->isOwing())
        return QStringLiteral("Al día");
    return QStringLiteral("Debe ") + Money::cup(m_customer->owed());
}

std::optional<QString> CustomerDetailFlow::overLimitText() const {
    // `overLimit()` is true only when a limit exists, which is what allows the limit to be
    // dereferenced below.
    if (!m_customer || !m_customer->overLimit())
        return std::nullopt;
    return QStringLiteral("Pasa su límite de crédito (") + Money::cup(*m_customer->creditLimit()) +
           QLatin1Char(')');
}

QString CustomerDetailFlow::boughtText() const {
    return QStringLiteral("Ha comprado ") + Money::cup(m_customer ? m_customer->totalBought() : Decimal(0)) +
           QStringLiteral(" en total");
}

std::optional<QString> CustomerDetailFlow::lastPurchaseText() const {
    if (!m_customer || !m_customer->lastPurchaseAt())
        return std::nullopt;
    return QStringLiteral("Última compra: ") +
           spanishShortDate(m_customer->lastPurchaseAt()->toLocalTime().date());
}

QString CustomerDetailFlow::phone() const {
    return m_customer ? m_customer->phone().trimmed() : QString();
}

QString CustomerDetailFlow::reminderText() const {
    // What follows uses `m_customer` without a check of its own, so it depends on `canRemind()`
    // having ruled out its absence.
    if (!canRemind())
        return {};
    const QString name = m_customer->name();
    if (m_pending.size() == 1) {
        const CustomerSale& sale = m_pending.front();
        // The namespace is spelled out because the member function of the same name hides the free
        // one. With a single pending sale the message is about that sale, with its total, date and
        // number.
        return verallo::reminderText(sale.total, sale.soldAt, sale.saleNumber, m_shopName, name);
    }
    return QStringLiteral("Hola ") + name + QStringLiteral(", te escribo de ") + m_shopName +
           QStringLiteral(". Te recuerdo que tienes ") + QString::number(m_pending.size()) +
           QStringLiteral(" compras pendientes de pago, en total ") + Money::cup(m_customer->owed()) +
           QStringLiteral(". ¡Gracias!");
}

void CustomerDetailFlow::refresh() {
    m_container.invalidate(customersProvider);
    m_container.invalidate(customerSalesProvider(m_customerId));
}

QCoro::Task<CollectOutcome> CustomerDetailFlow::collect(CustomerSale sale) {
    // The container and the id are taken before the first suspension, so the code after `co_await`
    // does not go through `this`, which may be gone if the page was closed meanwhile.
    ProviderContainer& container = m_container;
    const QString customerId = m_customerId;
    CollectOutcome outcome = co_await collectCreditSale(container, sale.id, sale.total);
    // A collected sale changes the receivables, what the customer owes and the customer's sales,
    // so the three are reloaded together. With another outcome they stay as they are.
    if (outcome.collected()) {
        container.invalidate(receivablesProvider);
        container.invalidate(customersProvider);
        container.invalidate(customerSalesProvider(customerId));
    }
    co_return outcome;
}

QCoro::Task<BusinessCallOutcome> CustomerDetailFlow::remove() {
    return removeParty(m_container, m_container.read(customerRepositoryProvider), customersProvider,
                       m_customerId, QStringLiteral("Removing a customer"));
}

void CustomerDetailFlow::read() {
    const std::optional<Membership> current = loadedMembership(m_container);
    m_admin = current && current->isAdmin();
    m_shopName = shopNameOf(current);
    // Cleared before the search, so a customer who is no longer in the book, or a book without a
    // value, leaves none instead of the previous record.
    m_customer.reset();
    if (const auto book = m_container.read(customersProvider).valueOrNull())
        for (const Customer& customer : *book)
            if (customer.id() == m_customerId) {
                m_customer = customer;
                break;
            }
    m_sales = m_container.read(customerSalesProvider(m_customerId));
    const QSet<QString> inFlight = m_container.read(collectsInFlightProvider);
    // Both lists are filled only when the sales are Ready, so they stay empty while loading and
    // after a failure.
    m_pending.clear();
    m_collected.clear();
    if (salesState() == SalesState::Ready)
        for (const CustomerSale& sale : *m_sales.valueOrNull()) {
            // A pending sale whose collection is under way goes in neither list. With A paid, B
            // pending and C pending but in flight, A is collected, B is pending and C is left out.
            if (!sale.pending)
                m_collected.append(sale);
            else if (!inFlight.contains(sale.id))
                m_pending.append(sale);
        }
    emit changed();
}

QString customerSaleSubtitle(const CustomerSale& sale) {
    // The day is that of the device's time zone: five hours behind UTC, a sale at 02:00 UTC
    // belongs to the day before. A sale without a date passes an invalid `QDate`.
    return spanishShortDate(sale.soldAt ? sale.soldAt->toLocalTime().date() : QDate()) +
           QStringLiteral(" · N.º ") + QString::number(sale.saleNumber);
}

} // namespace verallo
