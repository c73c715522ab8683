#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class BackendClient;

// How an order is to become a sale.
struct ConfirmChoice {
    // A payment-method code.
    QString paymentMethod;
    // Paid now, or pending collection.
    bool paid = true;
    // The current dollar rate's id; none when the device holds no rate.
    std::optional<QString> exchangeRateId;
    // Charge today's prices instead of those of the order.
    bool currentPrices = false;
    // Currency code -> rate id; sent only when it holds one.
    std::map<QString, QString> rates;
};

// The catalogue orders of a business on the server. Every call fails as it came (the server's refusal, the
// time-out, no connection).
class OrdersRepository {
public:
    static constexpr int kListSize = 150;
    static constexpr Millis kListLimit{15000};
    static constexpr Millis kCountLimit{10000};
    // Confirming or cancelling waits this long before it gives up on the answer; what the server did is then
    // read back, never guessed.
    static constexpr Millis kWriteLimit{30000};

    explicit OrdersRepository(BackendClient& client);

    // The latest orders, newest first.
    QCoro::Task<std::vector<Json>> list(QString businessId);
    // How many orders wait for confirmation.
    QCoro::Task<int> countPending(QString businessId);
    // Confirms the order `orderId` (passed as the server gave it) as a sale.
    QCoro::Task<Json> confirm(QString businessId, Json orderId, ConfirmChoice choice);
    QCoro::Task<Json> cancel(QString businessId, Json orderId);

private:
    BackendClient* m_client;
};

extern const Provider<std::shared_ptr<OrdersRepository>> ordersRepositoryProvider;

} // namespace verallo
