#pragma once

#include "core/money/decimal.h"
#include "core/time/clock.h"
#include "features/parties/data/customer.h"
#include "features/parties/data/party_input.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

class BackendClient;

// A customer as the editor saves it: a person's input and the credit limit.
struct CustomerInput : PartyInput {
    // None: no limit.
    std::optional<Decimal> creditLimit;

    bool operator==(const CustomerInput& other) const = default;
};

// The customer book on the server. Every call is online only and gives up after kCallLimit (a time-out
// error); server refusals are PostgrestException.
class CustomerRepository {
public:
    static constexpr Millis kCallLimit{15000};

    explicit CustomerRepository(BackendClient& client);

    // "list_customers": the book in the server's order, as it answered (a list of records).
    QCoro::Task<Json> list(QString businessId);
    // "customer_sales" of one customer.
    QCoro::Task<QList<CustomerSale>> sales(QString businessId, QString customerId);
    // "upsert_customer"; gives the customer's id, which the server answers as a text (FormatException
    // for anything else).
    QCoro::Task<QString> save(QString businessId, CustomerInput input);
    // "delete_customer": the customer leaves the book; the sales keep their history.
    QCoro::Task<> remove(QString businessId, QString customerId);
    // "set_sale_customer": `customerId` becomes the customer of the sale `saleId`; none takes it off.
    QCoro::Task<> assignSale(QString businessId, QString saleId, std::optional<QString> customerId);

private:
    BackendClient* m_client;
};

} // namespace verallo
