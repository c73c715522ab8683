#pragma once

#include "core/async/timeout.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace verallo {

class BackendClient;

// One line of a return: the sale line and how much of it comes back.
struct ReturnItem {
    QString saleItemId;
    Decimal quantity;

    bool operator==(const ReturnItem&) const = default;
};

// What the history asks of the server besides the sales themselves: the members to filter by, and the two
// changes of a confirmed sale. Both changes are direct calls, online only, each given 30 s; a refusal is the
// server's PostgrestException with its code in the message.
class SalesHistoryRepository {
public:
    static constexpr Millis kCallLimit{30000};

    explicit SalesHistoryRepository(BackendClient& client);

    // The user ids of every member of the business, active or not (table "business_members").
    QCoro::Task<QStringList> memberIds(QString businessId);

    // "cancel_sale" {p_business, p_sale_id, p_reason: the reason trimmed}. A blank reason is refused here
    // (StateError "NOTES_REQUIRED") and never sent. The call carries no key: when its answer is lost, the
    // sale is read back and a cancelled one counts as done. A repeat is refused as no longer completed
    // ("Esa venta ya estaba anulada.").
    QCoro::Task<> cancelSale(QString businessId, QString saleId, QString reason);

    // "register_return" {p_business, p_sale_id, p_items: [{sale_item_id, quantity as decimal text}], p_notes:
    // the note trimmed or null, p_idempotency_key}. Items with nothing to return are left out; with none left
    // nothing is sent (StateError "INVALID_QUANTITY"). Sending the same key again is how a retry stays one
    // return.
    QCoro::Task<> registerReturn(QString businessId, QString saleId, QList<ReturnItem> items, QString notes,
                                 QString idempotencyKey);

private:
    BackendClient* m_client;
};

// Rebuilt with the backend client.
extern const Provider<std::shared_ptr<SalesHistoryRepository>> salesHistoryRepositoryProvider;

} // namespace verallo
