#pragma once

#include "core/database/records.h"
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

    // The outbox row ("set_receipt_supplier", a new id) of the signed-in user that links the receipt to its
    // supplier. It is queued in the receipt's own transaction, right behind it: sent after the receipt, so
    // the supplier's debt is counted once the goods are on the server, and never lost to a crash between
    // the two. StateError "NOT_SIGNED_IN" without a session.
    OutboxOpChanges linkRow(const ReceiptSupplierLink& link) const;

private:
    BackendClient* m_client;
    std::shared_ptr<AppDatabase> m_db;
};

// "set_receipt_supplier" rows are sent as the procedure of that name.
void registerReceiveOutboxKinds(OutboxKindRegistry& registry);

extern const Provider<std::shared_ptr<ReceiveRepository>> receiveRepositoryProvider;

} // namespace verallo
