/*
 * Sends the reads and writes of catalogue orders to the backend. Reads query the table and filter
 * by business; confirming and cancelling call server procedures that receive the business id.
 * Nothing is caught here, so errors and timeouts reach the callers, which decide what they mean.
 */
#include "features/orders/data/orders_repository.h"

#include "core/backend/backend_client.h"
#include "core/providers.h"

namespace verallo {

namespace {

const QString kOrders = QStringLiteral("catalog_orders");

} // namespace

OrdersRepository::OrdersRepository(BackendClient& client) : m_client(&client) {}

QCoro::Task<std::vector<Json>> OrdersRepository::list(QString businessId) {
    // `OrderView::of` looks these columns up by name; one left out here would reach it merely as a
    // missing key.
    ApiQuery query = m_client->from(kOrders).select(QStringLiteral(
        "id, code, customer_name, note, items, total_cup, usd_rate, status, created_at, resolved_at, "
        "sale_id, "
        "delivery_method, province, municipality, address, phone, receiver_name, subtotal_cup, "
        "delivery_fee_cup"));
    // Sorting newest first makes the limit cut off the oldest orders.
    query.eq(QStringLiteral("business_id"), sstr(businessId))
        .order(QStringLiteral("created_at"), false)
        .limit(kListSize);
    co_return co_await query.timeout(kListLimit);
}

QCoro::Task<int> OrdersRepository::countPending(QString businessId) {
    // Only the id is selected because the rows are just counted.
    ApiQuery query = m_client->from(kOrders).select(QStringLiteral("id"));
    query.eq(QStringLiteral("business_id"), sstr(businessId)).eq(QStringLiteral("status"), "pending");
    const std::vector<Json> rows = co_await query.timeout(kCountLimit);
    co_return int(rows.size());
}

QCoro::Task<Json> OrdersRepository::confirm(QString businessId, Json orderId, ConfirmChoice choice) {
    // Without an exchange rate its parameter is still sent, as an explicit null.
    Json params{
        {"p_business", sstr(businessId)},
        {"p_order", std::move(orderId)},
        {"p_payment_method", sstr(choice.paymentMethod)},
        {"p_payment_status", choice.paid ? "paid" : "pending"},
        {"p_exchange_rate_id", choice.exchangeRateId ? Json(sstr(*choice.exchangeRateId)) : Json(nullptr)},
        {"p_use_current_prices", choice.currentPrices}};
    // `p_rates` is left out altogether when there are no rates; a single USD rate is sent as an
    // object with the key "USD" and the rate's id as its value.
    if (!choice.rates.empty()) {
        Json rates = Json::object();
        for (const auto& [currency, id] : choice.rates)
            rates[sstr(currency)] = sstr(id);
        params["p_rates"] = std::move(rates);
    }
    // Running out of time does not prove that the sale was not made, which is why `ConfirmFlow`
    // reads the status back.
    co_return co_await m_client->rpc(QStringLiteral("confirm_catalog_order"), std::move(params))
        .timeout(kWriteLimit);
}

QCoro::Task<Json> OrdersRepository::cancel(QString businessId, Json orderId) {
    co_return co_await m_client
        ->rpc(QStringLiteral("cancel_catalog_order"),
              Json{{"p_business", sstr(businessId)}, {"p_order", std::move(orderId)}})
        .timeout(kWriteLimit);
}

const Provider<std::shared_ptr<OrdersRepository>> ordersRepositoryProvider{
    "ordersRepository", [](Ref& ref) -> std::shared_ptr<OrdersRepository> {
        // The repository keeps a plain pointer to the client and does not own it, so the client
        // must outlive it.
        return std::make_shared<OrdersRepository>(*ref.watch(backendProvider));
    }};

} // namespace verallo
