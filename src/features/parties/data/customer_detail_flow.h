#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/party_page_flow.h"
#include "features/parties/data/party_page_state.h"
#include "features/sales/data/credit_collection.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace verallo {

// The state of one customer's page: the record from the book, the customer's sales split into those to
// collect and those collected, the summary texts and the actions. A sale whose collection already waits in
// this user's outbox is not offered again: it is neither to collect nor in the reminder.
class CustomerDetailFlow : public PartyPageFlowOf<Customer> {
    Q_OBJECT
public:
    using SalesState = PartyHistory;
    // The summary card's look: green settled, orange owing, a red edge over the limit.
    using Tone = PartyTone;

    CustomerDetailFlow(ProviderContainer& container, QString customerId, QObject* parent = nullptr);

    const QString& customerId() const { return m_id; }
    // The record of the book with this id; none while the book loads, when it failed or without the customer.
    const std::optional<Customer>& customer() const { return m_party; }
    QString shopName() const { return m_shopName; }

    SalesState salesState() const;
    const QList<CustomerSale>& pending() const { return m_pending; }
    const QList<CustomerSale>& collected() const { return m_collected; }

    Tone tone() const;
    // "Debe <importe>" or "Al día".
    QString owedText() const;
    // "Pasa su límite de crédito (<límite>)" over the limit; none otherwise.
    std::optional<QString> overLimitText() const;
    QString boughtText() const;
    // The reminder is offered while there is something to collect.
    bool canRemind() const { return m_party && !m_pending.isEmpty(); }
    // One sale: its own reminder; several: one text for all of them with the record's total owed, less the
    // sales whose collection waits to be sent.
    QString reminderText() const;

    // The pull: the book and this customer's sales are read again.
    void refresh();
    // Collects `sale` through the outbox; then the receivables, the book and these sales are read again.
    QCoro::Task<CollectOutcome> collect(CustomerSale sale);
    // Removes the customer from the book (administrators), then the book is read again.
    QCoro::Task<BusinessCallOutcome> remove();

protected:
    void read() override;

private:
    QString m_shopName;
    AsyncValue<QList<CustomerSale>> m_sales = AsyncValue<QList<CustomerSale>>::loading();
    QList<CustomerSale> m_pending;
    QList<CustomerSale> m_collected;
    // What the sales whose collection waits in the outbox add to the record's total owed: the server
    // counts them until the collection reaches it.
    Decimal m_owedInFlight;
};

// Line of a sale of the page: "d MMM yyyy · N.º <n>".
QString customerSaleSubtitle(const CustomerSale& sale);

} // namespace verallo
