#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;
class OutboxKindRegistry;

// The link of a goods receipt to the supplier it came from, with what was paid at once.
struct ReceiptSupplierLink {
    QString businessId;
    QString receiptId;
    QString supplierId;
    // None: all of it was paid.
    std::optional<Decimal> paidCup;

    bool operator==(const ReceiptSupplierLink& other) const = default;
};

// The receipt's writes besides the goods themselves, which go through the product repository.
class ReceiveRepository {
public:
    ReceiveRepository(BackendClient& client, std::shared_ptr<AppDatabase> db);

    // Links a receipt the server already holds; raises on a refusal, without a connection or after
    // kLinkLimit.
    QCoro::Task<> linkSupplier(ReceiptSupplierLink link);
    // Queues the link behind a receipt still waiting in the outbox, so that it is sent after the receipt
    // and the supplier's debt is counted once the goods arrive at the server.
    QCoro::Task<> queueSupplierLink(ReceiptSupplierLink link);

    static constexpr std::chrono::milliseconds kLinkLimit{15000};

private:
    BackendClient* m_client;
    std::shared_ptr<AppDatabase> m_db;
};

// "set_receipt_supplier" rows are sent as the procedure of that name.
void registerReceiveOutboxKinds(OutboxKindRegistry& registry);

extern const Provider<std::shared_ptr<ReceiveRepository>> receiveRepositoryProvider;

} // namespace verallo
