#pragma once

#include "core/database/records.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate.h"
#include "features/sales/domain/cart.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class SyncService;

// The outcome of confirming a sale: its "create_sale" row as read back after the send attempt (its id is the
// sale's idempotency key) and the sale number of the server's answer, none while the sale is unsent.
struct SaleResult {
    OutboxOp op;
    std::optional<int> saleNumber;
};

// How the revert of an operation ended.
enum class UndoState {
    // Withdrawn before it was sent: nothing reaches the server.
    local,
    // The reverting operation is saved and will be sent.
    queued,
    // The server accepted the reverting operation.
    done,
};

// A "collect_sale" queued: its row id and whether the server has it already.
struct CollectResult {
    QString key;
    bool sent = false;
};

// One item of a recent sale.
struct SoldItem {
    QString productId;
    Decimal quantity;

    bool operator==(const SoldItem& other) const = default;
};

// The last error of an unsent sale, or of an unsent collection, that the user undid: the row is out of the
// queue for good.
inline const QString kSaleWithdrawnReason = QStringLiteral("Deshecha por el usuario");
inline const QString kCollectionWithdrawnReason = QStringLiteral("Deshecho por el usuario");

// The sales made on this device. A sale, its undo, a collection and its reversal are queued in the outbox so
// that they work offline; then one forced sync run is awaited at most 6 s (longer counts as offline) and the
// row is read back. All state lives in the outbox rows.
class SalesRepository {
public:
    static constexpr Millis kSyncWait{6000};

    SalesRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync);

    // Queues the cart as "create_sale" (payload keys in this order: "p_business", "p_idempotency_key" = the
    // row id, "p_items", "p_discount_cup" ("0" without one), "p_payment_method", "p_payment_status" "paid" or
    // "pending", "p_notes" or null, "p_exchange_rate_id" or null, "p_sold_at" now in UTC, and "p_rates" only
    // when `rateIds` is not empty) and, in the same transaction, keeps under "cart:v1" what `keptCart` gives
    // at that moment (nothing without it), counts it for the usage counters and the review prompt, and sends
    // it.
    // When the awaited run did not include the row (still untried while the run reported no failure) it runs
    // once more. Raises CartException "El carrito está vacío" for a cart without lines; judges no status.
    QCoro::Task<SaleResult> confirm(QString businessId, Cart cart, std::optional<QString> note, bool paid,
                                    QString paymentMethod, std::optional<ExchangeRate> rate,
                                    std::map<QString, QString> rateIds, QString userId,
                                    std::function<QString()> keptCart = {});

    // Withdraws the unsent sale `saleKey` (pending or in conflict: it becomes failed "Deshecha por el
    // usuario", in one statement that the sync cannot interleave with its claim of the row). A sale being
    // sent or sent gets an "undo_sale", sent with up to 3 runs while it waits (fewer once offline). Raises
    // StateError with the server's refusal (or "NOT_FOUND").
    QCoro::Task<UndoState> undo(QString businessId, QString saleKey, QString userId);

    // Queues "collect_sale" for the server's sale `saleId` and runs the sync once. Raises StateError with the
    // server's refusal (or "NOT_FOUND").
    QCoro::Task<CollectResult> collect(QString businessId, QString saleId, QString userId);
    // As `undo`, for the collection `collectKey` ("Deshecho por el usuario", "uncollect_sale").
    QCoro::Task<UndoState> uncollect(QString businessId, QString collectKey, QString saleId, QString userId);

    // The items of the user's latest sales on this device that were not withdrawn, newest first, at most 200.
    QCoro::Task<QList<QList<SoldItem>>> recentSales(QString businessId, QString userId);

private:
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<SyncService> m_sync;
};

} // namespace verallo
