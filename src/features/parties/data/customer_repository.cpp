/*
 * Translates customer operations into remote procedure calls and checks the shape of their answers
 * before anything is passed on. Each method is a coroutine that names a procedure, packs ids and
 * values as JSON parameters and puts the same time limit on the call. Errors are thrown to the
 * awaiting caller; nothing is retried or cached here. Deleting is the exception in form: it hands
 * two steps to deleteParty.
 */
#include "features/parties/data/customer_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "features/parties/data/party_create.h"
#include "features/parties/data/party_input.h"

namespace verallo {

CustomerRepository::CustomerRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<Json> CustomerRepository::list(QString businessId) {
    Json answer =
        co_await m_client->rpc(QStringLiteral("list_customers"), Json{{"p_business", sstr(businessId)}})
            .timeout(kCallLimit);
    // Refused here so that callers can iterate the answer as a list of records; an object would
    // otherwise be walked by its values.
    if (!answer.is_array())
        throw FormatException(QStringLiteral("list_customers did not answer a list"));
    co_return answer;
}

QCoro::Task<QList<CustomerSale>> CustomerRepository::sales(QString businessId, QString customerId) {
    const Json answer = co_await m_client
                            ->rpc(QStringLiteral("customer_sales"),
                                  Json{{"p_business", sstr(businessId)}, {"p_customer", sstr(customerId)}})
                            .timeout(kCallLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("customer_sales did not answer a list"));
    QList<CustomerSale> sales;
    // One row without a text id throws and fails the whole list, so no partial history is
    // returned.
    for (const Json& row : answer)
        sales.append(CustomerSale::fromJson(row));
    co_return sales;
}

QCoro::Task<QString> CustomerRepository::save(QString businessId, CustomerInput input) {
    Json params = partySaveParams(businessId, input);
    // The key is sent even without a limit, as an explicit null, which keeps "no limit" distinct
    // from a limit of 0.
    params["p_credit_limit"] = input.creditLimit ? decimalToJson(*input.creditLimit) : Json(nullptr);
    const QString procedure = QStringLiteral("upsert_customer");
    const Json answer = co_await m_client->rpc(procedure, params).timeout(kCallLimit);
    co_return savedPartyId(answer, procedure);
}

QCoro::Task<> CustomerRepository::remove(QString businessId, QString customerId) {
    // Copied so that the deletion step holds the client itself and does not reach through this
    // repository.
    BackendClient* client = m_client;
    const auto remove = [client, businessId, customerId]() -> QCoro::Task<> {
        co_await client
            ->rpc(QStringLiteral("delete_customer"),
                  Json{{"p_business", sstr(businessId)}, {"p_id", sstr(customerId)}})
            .timeout(kCallLimit);
    };
    // Gives the ids still in the book. It captures this, so the repository must stay alive until
    // the deletion has ended.
    const auto listed = [this, businessId]() -> QCoro::Task<QSet<QString>> {
        QSet<QString> ids;
        // Rows without a text id are skipped here instead of refused: only ids matter for the
        // comparison, and one odd record should not spoil it.
        for (const Json& row : co_await list(businessId))
            if (const Json id = row.is_object() ? row.value("id", Json()) : Json(); id.is_string())
                ids.insert(qstr(id.get<std::string>()));
        co_return ids;
    };
    co_await deleteParty(customerId, remove, listed);
}

QCoro::Task<> CustomerRepository::assignSale(QString businessId, QString saleId,
                                             std::optional<QString> customerId) {
    co_await m_client
        ->rpc(QStringLiteral("set_sale_customer"), Json{{"p_business", sstr(businessId)},
                                                        {"p_sale", sstr(saleId)},
                                                        {"p_customer", textOrNull(customerId)}})
        .timeout(kCallLimit);
}

} // namespace verallo
