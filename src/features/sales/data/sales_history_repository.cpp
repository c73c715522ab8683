/*
 * Reads the member ids and sends the two changes to a confirmed sale, a cancellation and a return.
 * Both check their input before anything is sent, and both must survive a lost answer without
 * taking effect twice. cancelSale does so by reading the sale's status back, registerReturn by a
 * key that travels with the call. The client is held by pointer and must outlive the repository
 * and its running calls.
 */
#include "features/sales/data/sales_history_repository.h"

#include "core/backend/backend_client.h"
#include "core/backend/repeat_safe_write.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/providers.h"
#include "core/text/visible.h"

namespace verallo {

SalesHistoryRepository::SalesHistoryRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<QStringList> SalesHistoryRepository::memberIds(QString businessId) {
    ApiQuery query = m_client->from(QStringLiteral("business_members")).select(QStringLiteral("user_id"));
    query.eq(QStringLiteral("business_id"), sstr(businessId));
    const std::vector<Json> rows = co_await query;
    QStringList ids;
    for (const Json& row : rows) {
        const Json id = row.value("user_id", Json());
        // A row whose id is not text is passed over, and a repeated id is kept once, at its first
        // place.
        if (id.is_string() && !ids.contains(qstr(id.get<std::string>())))
            ids << qstr(id.get<std::string>());
    }
    co_return ids;
}

QCoro::Task<> SalesHistoryRepository::cancelSale(QString businessId, QString saleId, QString reason) {
    const QString trimmed = reason.trimmed();
    // The trimmed text is both checked and sent, so a reason that passes here reaches the server
    // unchanged.
    if (rendersAsNothing(trimmed))
        throw StateError(QStringLiteral("NOTES_REQUIRED"));
    const Json params{
        {"p_business", sstr(businessId)}, {"p_sale_id", sstr(saleId)}, {"p_reason", sstr(trimmed)}};
    // The lambdas capture this pointer and copies of the values, not the repository itself, so
    // they do not depend on it while a call is waiting.
    BackendClient* client = m_client;
    const auto send = [client, params]() -> QCoro::Task<bool> {
        co_await client->rpc(QStringLiteral("cancel_sale"), params).timeout(kCallLimit);
        co_return true;
    };
    // The cancellation carries no key: after a lost answer the sale itself tells whether it went through.
    const auto find = [client, businessId, saleId]() -> QCoro::Task<std::optional<bool>> {
        ApiQuery query = client->from(QStringLiteral("sales")).select(QStringLiteral("status"));
        query.eq(QStringLiteral("business_id"), sstr(businessId)).eq(QStringLiteral("id"), sstr(saleId));
        const std::vector<Json> rows = co_await query.timeout(kCallLimit);
        // The status alone decides, whoever cancelled the sale. A sale that is not found or has
        // another status gives no value, meaning there is no sign that the call went through.
        if (!rows.empty() && rows.front().value("status", Json()) == "cancelled")
            co_return true;
        co_return std::nullopt;
    };
    co_await RepeatSafeWrite<bool>().run(send, find);
}

QCoro::Task<> SalesHistoryRepository::registerReturn(QString businessId, QString saleId,
                                                     QList<ReturnItem> items, QString notes,
                                                     QString idempotencyKey) {
    Json lines = Json::array();
    // Zero and negative quantities drop out: 2, 0 and 1 send two lines. Two items for the same
    // sale line are not merged.
    for (const ReturnItem& item : items)
        if (item.quantity > Decimal(0))
            lines.push_back(
                Json{{"sale_item_id", sstr(item.saleItemId)}, {"quantity", decimalToJson(item.quantity)}});
    if (lines.empty())
        throw StateError(QStringLiteral("INVALID_QUANTITY"));
    const QString note = notes.trimmed();
    const Json params{{"p_business", sstr(businessId)},
                      {"p_sale_id", sstr(saleId)},
                      {"p_items", lines},
                      {"p_notes", note.isEmpty() ? Json() : Json(sstr(note))},
                      {"p_idempotency_key", sstr(idempotencyKey)}};
    BackendClient* client = m_client;
    // The key is part of params, built once, so every run of this lambda sends the same one. A
    // caller that retries must pass its key again, and use a new one for another return.
    co_await sendWithKey<Json>([client, params]() -> QCoro::Task<Json> {
        co_return co_await client->rpc(QStringLiteral("register_return"), params).timeout(kCallLimit);
    });
}

const Provider<std::shared_ptr<SalesHistoryRepository>> salesHistoryRepositoryProvider{
    "sales.historyRepository",
    [](Ref& ref) { return std::make_shared<SalesHistoryRepository>(*ref.watch(backendProvider)); }};

} // namespace verallo
