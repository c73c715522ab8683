/*
 * Records each sale, undo, collection and reversal as an outbox row first, then tries to send it
 * and answers from what the row says afterwards. Confirming and collecting insert a row, force a
 * sync run and read the row back. Undoing and uncollecting share one path that first tries to
 * withdraw the unsent row and queues an opposite operation only when that fails. The row id ties
 * the steps together: it is returned to the caller, names the row to withdraw later and, for a
 * sale, is also the idempotency key sent to the server.
 */
#include "features/sales/data/sales_repository.h"

#include "core/analytics/analytics.h"
#include "core/async/timeout.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/logging/log.h"
#include "core/sync/sync_service.h"
#include "core/time/server_time.h"
#include "features/account/review_prompt.h"
#include "features/sales/data/cart_draft_key.h"
#include "features/sales/data/sales_outbox_kinds.h"

#include <QUuid>

namespace verallo {

namespace {

// Upper bound on the runs for one queued revert. A run that times out reports offline and ends the
// loop early, so only the last wait can use up the whole of kSyncWait.
constexpr int kRevertRuns = 3;

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Json text(const QString& value) {
    return Json(sstr(value));
}

// The coroutines here take their arguments by value: the coroutine frame then owns them across
// each suspension, where a reference to a caller's temporary would dangle.
QCoro::Task<> queue(std::shared_ptr<AppDatabase> db, QString id, QString businessId, QString userId,
                    QString kind, Json payload, QDateTime at) {
    co_await db->enqueue(OutboxOpChanges::insert(std::move(id), std::move(businessId), std::move(userId),
                                                 std::move(kind), qstr(payload.dump()), at, at));
}

// One forced run awaited at most kSyncWait. A longer run goes on by itself and counts as offline here: the
// row read afterwards says where it stands.
QCoro::Task<SyncReport> runAndWait(std::shared_ptr<SyncService> sync, QString businessId) {
    try {
        co_return co_await timeout(sync->run(businessId, true), SalesRepository::kSyncWait);
    } catch (const TimeoutException&) {
        co_return SyncReport{0, 0, true};
    }
}

// The sync report covers a whole run, so the fate of one operation is read from its own row. A
// missing row becomes an error, which lets callers use the result without a check.
QCoro::Task<OutboxOp> readBack(std::shared_ptr<AppDatabase> db, QString id) {
    std::optional<OutboxOp> op = co_await db->findOp(id);
    if (!op)
        throw StateError(QStringLiteral("NOT_FOUND"));
    co_return *op;
}

// The refusal of a failed or conflicting row as the error the callers show.
StateError refusalOf(const OutboxOp& op) {
    return StateError(op.lastError && !op.lastError->isEmpty() ? *op.lastError : QStringLiteral("NOT_FOUND"));
}

bool refused(const OutboxOp& op) {
    return op.status == OutboxStatus::Failed || op.status == OutboxStatus::Conflict;
}

// Gives no number for a row without an answer, for text that is not JSON, and for an answer that
// is not an object or lacks a numeric "sale_number". Parsing runs with exceptions off, so bad text
// yields a discarded value that fails the is_object test. Both 57 and 57.0 give 57.
std::optional<int> saleNumberOf(const OutboxOp& op) {
    if (!op.result)
        return std::nullopt;
    const QByteArray utf8 = op.result->toUtf8();
    const Json answer = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (!answer.is_object())
        return std::nullopt;
    const auto number = answer.find("sale_number");
    if (number == answer.end() || !number->is_number())
        return std::nullopt;
    if (number->is_number_integer())
        return static_cast<int>(number->get<std::int64_t>());
    return static_cast<int>(number->get<double>());
}

QCoro::Task<SaleResult> confirmSale(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync,
                                    QString businessId, Cart cart, std::optional<QString> note, bool paid,
                                    QString paymentMethod, std::optional<ExchangeRate> rate,
                                    std::map<QString, QString> rateIds, QString userId,
                                    std::function<QString()> keptCart) {
    if (cart.isEmpty())
        throw CartException(QStringLiteral("El carrito está vacío"));
    // One id serves as row id and idempotency key, so undo needs only this key to find the local
    // row and to name the sale to the server.
    const QString id = newUuid();
    const QDateTime now = appClock().now();
    Json payload{{"p_business", text(businessId)},
                 {"p_idempotency_key", text(id)},
                 {"p_items", cart.toRpcItems()},
                 {"p_discount_cup", decimalToJson(cart.discount())},
                 {"p_payment_method", text(paymentMethod)},
                 {"p_payment_status", paid ? "paid" : "pending"},
                 {"p_notes", note ? text(*note) : Json(nullptr)},
                 {"p_exchange_rate_id", rate ? text(rate->id()) : Json(nullptr)},
                 {"p_sold_at", sstr(utcIsoText(now))}};
    if (!rateIds.empty()) {
        Json rates = Json::object();
        for (const auto& [currency, rateId] : rateIds)
            rates[sstr(currency)] = sstr(rateId);
        payload["p_rates"] = std::move(rates);
    }
    // The sold cart leaves the copy kept for the next start in the transaction that queues it, so that no
    // crash brings a sold cart back to be sold again.
    const OutboxOpChanges queued = OutboxOpChanges::insert(
        id, businessId, userId, QStringLiteral("create_sale"), qstr(payload.dump()), now, now);
    // The lambda may capture locals by reference because the batch is awaited here, before any of
    // them goes out of scope.
    co_await db->batch([&](Batch& batch) {
        batch.insert(db->outboxOps, queued);
        batch.insertOnConflictUpdate(
            db->keyValues, KeyValueChanges::insert(CartDraftKey::name, keptCart ? keptCart() : QString()));
    });

    Analytics::instance().track(QStringLiteral("app:sale"));
    // The sale is already committed at this point. Letting a failed count escape would make
    // confirm look failed for a sale that is queued, so it is only logged.
    try {
        co_await countSaleForReview(db);
    } catch (...) {
        qCWarning(lcDatabase) << "The sale was not counted for the review prompt:"
                              << errorLogText(std::current_exception());
    }

    SyncReport report = co_await runAndWait(sync, businessId);
    OutboxOp op = co_await readBack(db, id);
    // A run that was already under way when the row was queued did not see it.
    if (op.status == OutboxStatus::Pending && op.attempts == 0 && !report.offline) {
        report = co_await runAndWait(sync, businessId);
        op = co_await readBack(db, id);
    }
    const std::optional<int> number = saleNumberOf(op);
    co_return SaleResult{std::move(op), number};
}

// Withdraws the unsent row `key`, else queues `kind` with `payload` and sends it.
QCoro::Task<UndoState> revert(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync,
                              QString businessId, QString key, QString reason, QString kind, Json payload,
                              QString userId) {
    // One conditional statement on the one connection: the sync's claim of the row (pending -> syncing) comes
    // either before it, and then nothing changes here, or after it, and then finds nothing to claim.
    if (co_await db->failUnsentOp(key, reason) > 0)
        co_return UndoState::local;

    const QString id = newUuid();
    co_await queue(db, id, businessId, userId, kind, std::move(payload), appClock().now());
    OutboxOp op = co_await readBack(db, id);
    // The row is read before the offline check, so a revert that went through just before the
    // connection failed still counts. For example, pending after the first run and synced after
    // the second ends with done; pending after an offline first run ends with queued.
    for (int run = 0; run < kRevertRuns && op.status == OutboxStatus::Pending; ++run) {
        const SyncReport report = co_await runAndWait(sync, businessId);
        op = co_await readBack(db, id);
        if (report.offline)
            break;
    }
    if (refused(op))
        throw refusalOf(op);
    co_return op.status == OutboxStatus::Synced ? UndoState::done : UndoState::queued;
}

QCoro::Task<CollectResult> collectSale(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync,
                                       QString businessId, QString saleId, QString userId) {
    const QString id = newUuid();
    co_await queue(db, id, businessId, userId, QStringLiteral("collect_sale"),
                   Json{{"p_business", text(businessId)}, {"p_sale", text(saleId)}}, appClock().now());
    // The report is ignored because the row alone decides. A row still waiting is no error: it
    // returns sent = false with its key, which uncollect can use to withdraw it.
    co_await runAndWait(sync, businessId);
    const OutboxOp op = co_await readBack(db, id);
    if (refused(op))
        throw refusalOf(op);
    co_return CollectResult{id, op.status == OutboxStatus::Synced};
}

QCoro::Task<QList<QList<SoldItem>>> readRecentSales(std::shared_ptr<AppDatabase> db, QString businessId,
                                                    QString userId) {
    // recentSaleOps gets a plain reference; the shared pointer held in this frame keeps the
    // database alive while the call is awaited.
    const QList<OutboxOp> ops = co_await recentSaleOps(*db, businessId, userId);
    QList<QList<SoldItem>> sales;
    sales.reserve(ops.size());
    for (const OutboxOp& op : ops) {
        // Each sale is read on its own, so one unreadable payload costs only that sale. Its items
        // are gathered in a local list and appended once complete, so a sale that breaks at its
        // third item leaves no partial entry, and the result can be shorter than the list of rows.
        try {
            const Json payload = Json::parse(sstr(op.payload));
            QList<SoldItem> items;
            for (const Json& item : payload.at("p_items"))
                items.append(SoldItem{qstr(item.at("product_id").get<std::string>()),
                                      decimalFromJson(item.at("quantity"))});
            sales.append(std::move(items));
        } catch (...) {
            qCWarning(lcDatabase) << "A queued sale could not be read:" << op.id;
        }
    }
    co_return sales;
}

} // namespace

SalesRepository::SalesRepository(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncService> sync)
    : m_db(std::move(db)), m_sync(std::move(sync)) {}

// The public methods are not coroutines themselves: they hand copies of both shared pointers to
// free functions. An operation under way therefore never touches `this` and keeps the database and
// sync service alive even if the repository is replaced meanwhile.
QCoro::Task<SaleResult> SalesRepository::confirm(QString businessId, Cart cart, std::optional<QString> note,
                                                 bool paid, QString paymentMethod,
                                                 std::optional<ExchangeRate> rate,
                                                 std::map<QString, QString> rateIds, QString userId,
                                                 std::function<QString()> keptCart) {
    return confirmSale(m_db, m_sync, std::move(businessId), std::move(cart), std::move(note), paid,
                       std::move(paymentMethod), std::move(rate), std::move(rateIds), std::move(userId),
                       std::move(keptCart));
}

QCoro::Task<UndoState> SalesRepository::undo(QString businessId, QString saleKey, QString userId) {
    // Built before the call because the ids are moved into the arguments below; reading them
    // afterwards would give moved-from strings.
    Json payload{{"p_business", text(businessId)}, {"p_idempotency_key", text(saleKey)}};
    return revert(m_db, m_sync, std::move(businessId), std::move(saleKey), kSaleWithdrawnReason,
                  QStringLiteral("undo_sale"), std::move(payload), std::move(userId));
}

QCoro::Task<CollectResult> SalesRepository::collect(QString businessId, QString saleId, QString userId) {
    return collectSale(m_db, m_sync, std::move(businessId), std::move(saleId), std::move(userId));
}

QCoro::Task<UndoState> SalesRepository::uncollect(QString businessId, QString collectKey, QString saleId,
                                                  QString userId) {
    // The server is told the sale, not the collection: `collectKey` only names the local row to
    // withdraw.
    Json payload{{"p_business", text(businessId)}, {"p_sale", text(saleId)}};
    return revert(m_db, m_sync, std::move(businessId), std::move(collectKey), kCollectionWithdrawnReason,
                  QStringLiteral("uncollect_sale"), std::move(payload), std::move(userId));
}

QCoro::Task<QList<QList<SoldItem>>> SalesRepository::recentSales(QString businessId, QString userId) {
    return readRecentSales(m_db, std::move(businessId), std::move(userId));
}

} // namespace verallo
