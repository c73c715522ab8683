/*
 * Turns each supplier operation into a remote procedure call with a time limit, and the JSON
 * answers into the app's types. Reads insist on a list before they parse any row. Writes go out in
 * three ways: a save is one plain call, a payment goes through sendWithKey under an id its caller
 * chose, and a removal goes through deleteParty together with a way to read the list again.
 */
#include "features/parties/data/supplier_repository.h"

#include "core/backend/backend_client.h"
#include "core/backend/repeat_safe_write.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/json/rows_read.h"
#include "features/parties/data/party_create.h"
#include "features/parties/data/party_input.h"

namespace verallo {

namespace {

// Gives back the reference it was handed, so the answer must outlive the loop over it; the callers
// keep it in a local. An object or null throws instead of passing for an empty list.
const Json& listAnswer(const Json& answer, const char* procedure) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("%1 did not answer a list").arg(QLatin1String(procedure)));
    return answer;
}

} // namespace

// These texts are also what p_method carries, so a change of wording changes what the server
// receives.
QString supplierPayMethodText(SupplierPayMethod method) {
    return method == SupplierPayMethod::Transfer ? QStringLiteral("Transferencia")
                                                 : QStringLiteral("Efectivo");
}

SupplierRepository::SupplierRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<QList<Supplier>> SupplierRepository::list(QString businessId) {
    const Json answer =
        co_await m_client->rpc(QStringLiteral("list_suppliers"), Json{{"p_business", sstr(businessId)}})
            .timeout(kCallLimit);
    QList<Supplier> suppliers;
    for (const Json& record : listAnswer(answer, "list_suppliers"))
        suppliers.append(Supplier::fromJson(record));
    // A supplier the server listed twice is one supplier, owed once.
    keepFirstOfEachId(suppliers, [](const Supplier& supplier) { return supplier.id(); });
    co_return suppliers;
}

QCoro::Task<QString> SupplierRepository::save(QString businessId, SupplierInput input) {
    const QString procedure = QStringLiteral("upsert_supplier");
    const Json answer =
        co_await m_client->rpc(procedure, partySaveParams(businessId, input)).timeout(kCallLimit);
    co_return savedPartyId(answer, procedure);
}

QCoro::Task<QList<SupplierPurchase>> SupplierRepository::purchases(QString businessId, QString supplierId) {
    const Json answer = co_await m_client
                            ->rpc(QStringLiteral("supplier_purchases"),
                                  Json{{"p_business", sstr(businessId)}, {"p_supplier", sstr(supplierId)}})
                            .timeout(kCallLimit);
    QList<SupplierPurchase> purchases;
    // Unlike in list, rows are not compared by id here: a repeated one stays.
    for (const Json& row : listAnswer(answer, "supplier_purchases"))
        purchases.append(SupplierPurchase::fromJson(row));
    co_return purchases;
}

QCoro::Task<> SupplierRepository::addPayment(QString businessId, SupplierPayment payment) {
    // Built once, before sending: however often the lambda below is called, it sends the same
    // p_id, which is what makes a repeat the same payment.
    const Json params{{"p_business", sstr(businessId)},
                      {"p_id", sstr(payment.id)},
                      {"p_supplier", sstr(payment.supplierId)},
                      {"p_amount", decimalToJson(payment.amount)},
                      {"p_method", sstr(supplierPayMethodText(payment.method))},
                      {"p_note", textOrNull(payment.note)}};
    // The lambda copies the client pointer and not this, so the call does not need the repository,
    // only the client, to stay alive.
    BackendClient* client = m_client;
    co_await sendWithKey<Json>([client, params]() -> QCoro::Task<Json> {
        co_return co_await client->rpc(QStringLiteral("add_supplier_payment"), params).timeout(kCallLimit);
    });
}

QCoro::Task<> SupplierRepository::remove(QString businessId, QString supplierId) {
    BackendClient* client = m_client;
    const auto remove = [client, businessId, supplierId]() -> QCoro::Task<> {
        co_await client
            ->rpc(QStringLiteral("delete_supplier"),
                  Json{{"p_business", sstr(businessId)}, {"p_id", sstr(supplierId)}})
            .timeout(kCallLimit);
    };
    // This one does capture this, because it goes through list: the repository must live until the
    // removal has ended.
    const auto listed = [this, businessId]() -> QCoro::Task<QSet<QString>> {
        QSet<QString> ids;
        for (const Supplier& supplier : co_await list(businessId))
            ids.insert(supplier.id());
        co_return ids;
    };
    co_await deleteParty(supplierId, remove, listed);
}

} // namespace verallo
