#include "core/sync/sync_service.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_hub.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"

#include <map>

namespace verallo {

namespace {

const QString kDiscarded = QStringLiteral("Descartada por el usuario");

// A forced pass takes every pending row, whatever its next attempt time.
QDateTime farFuture() {
    return QDateTime(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
}

QCoro::Task<> ignoringErrors(QCoro::Task<> task) {
    try {
        co_await task;
    } catch (...) {
    }
}

Json parseObject(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Json parsed = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
    if (!parsed.is_object())
        throw FormatException(QStringLiteral("Outbox payload is not a JSON object"), text);
    return parsed;
}

QString jsonText(const Json& value) {
    return value.is_string() ? qstr(value.get<std::string>()) : qstr(value.dump());
}

// "message details", trimmed; nothing after the space without details.
QString errorTextOf(const PostgrestException& error) {
    QString details;
    if (error.details() && !error.details()->is_null())
        details = jsonText(*error.details());
    return (error.message() + QLatin1Char(' ') + details).trimmed();
}

std::map<QString, QList<std::pair<Decimal, Decimal>>> parseTierMap(const std::optional<QString>& text) {
    std::map<QString, QList<std::pair<Decimal, Decimal>>> tiers;
    if (!text)
        return tiers;
    const Json parsed = Json::parse(text->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return tiers;
    for (const auto& [id, list] : parsed.items()) {
        if (!list.is_array())
            continue;
        QList<std::pair<Decimal, Decimal>> pairs;
        for (const Json& pair : list) {
            if (!pair.is_array() || pair.size() != 2)
                continue;
            const auto min = Decimal::tryParse(jsonText(pair[0]));
            const auto price = Decimal::tryParse(jsonText(pair[1]));
            if (min && price)
                pairs.append({*min, *price});
        }
        tiers[qstr(id)] = pairs;
    }
    return tiers;
}

} // namespace

// ---------------------------------------------------------------- flag

void ObservableFlag::set(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    const auto listeners = *m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(value);
}

CancelHandle ObservableFlag::listen(std::function<void(bool)> listener) {
    const int id = m_next++;
    (*m_listeners)[id] = std::move(listener);
    std::weak_ptr<std::map<int, std::function<void(bool)>>> weak = m_listeners;
    return CancelHandle([weak, id] {
        if (auto listeners = weak.lock())
            listeners->erase(id);
    });
}

ObservableFlag& syncOffline() {
    static ObservableFlag flag;
    return flag;
}

// ---------------------------------------------------------------- kinds and prices

std::optional<QString> procedureForKind(const QString& kind) {
    static const std::map<QString, QString> procedures = {
        {QStringLiteral("create_sale"), QStringLiteral("create_sale")},
        {QStringLiteral("undo_sale"), QStringLiteral("undo_sale")},
        {QStringLiteral("collect_sale"), QStringLiteral("collect_sale")},
        {QStringLiteral("uncollect_sale"), QStringLiteral("uncollect_sale")},
        {QStringLiteral("set_manual_rate"), QStringLiteral("set_manual_rate")},
        {QStringLiteral("create_product"), QStringLiteral("create_product")},
        {QStringLiteral("register_stock_entry"), QStringLiteral("register_stock_entry")},
        {QStringLiteral("adjust_inventory"), QStringLiteral("adjust_inventory")},
        {QStringLiteral("receive_goods"), QStringLiteral("receive_goods")},
        {QStringLiteral("start_shift"), QStringLiteral("start_shift")},
        {QStringLiteral("close_shift"), QStringLiteral("close_shift")},
        {QStringLiteral("cash_movement"), QStringLiteral("add_cash_movement")},
    };
    auto it = procedures.find(kind);
    if (it == procedures.end())
        return std::nullopt;
    return it->second;
}

Decimal tierUnitPrice(const Decimal& base, const QList<std::pair<Decimal, Decimal>>& tiers,
                      const Decimal& quantity) {
    Decimal best = base;
    std::optional<Decimal> bestMin;
    for (const auto& [min, price] : tiers) {
        if (min > quantity || (bestMin && min < *bestMin) || !(price < base))
            continue;
        best = price;
        bestMin = min;
    }
    return best;
}

// ---------------------------------------------------------------- service

SyncService::SyncService(AppDatabase& db, BackendClient& client, std::shared_ptr<LifecycleSource> lifecycle)
    : m_db(db), m_client(client), m_lifecycle(std::move(lifecycle)),
      m_productThrottle([this] { QCoro::Task<> t = ignoringErrors(refreshProducts(m_business)); }) {
    if (!m_lifecycle)
        m_lifecycle = std::make_shared<LifecycleSource>();
    m_productEvents = [&client](const QString& businessId, std::function<void()> onEvent) -> CancelHandle {
        return client.realtime().listen(businessId, [onEvent](const RealtimeEvent& event) {
            if (event.type == QLatin1String("products"))
                onEvent();
        });
    };
}

SyncService::~SyncService() {
    dispose();
    m_alive.reset();
}

void SyncService::dispose() {
    m_periodic.cancel();
    m_realtime.cancel();
    m_productThrottle.cancel();
}

QCoro::Task<> SyncService::start(QString businessId) {
    if (businessId == m_business && m_periodic.isSet()) {
        // Already syncing this business: a repeated start must not reset rows in flight nor rebuild the room.
        run(businessId);
        co_return;
    }
    m_business = businessId;
    m_periodic = appClock().periodic(kPeriod, [this] { tick(); });
    m_realtime.cancel();
    m_productThrottle.cancel();
    if (m_productEvents)
        m_realtime = m_productEvents(businessId, [this] { onProductsEvent(); });

    std::weak_ptr<int> alive = m_alive;
    // A row is "syncing" while a pass sends it; only when none runs is such a row a leftover of an ended
    // process.
    if (!m_pass)
        co_await m_db.recoverInterrupted();
    if (alive.expired())
        co_return;
    QCoro::Task<> purge = ignoringErrors(m_db.purgeOldOps());
    run(businessId);
}

void SyncService::tick() {
    if (m_lifecycle->activeOrUnknown() && !m_business.isEmpty())
        run(m_business);
}

void SyncService::onProductsEvent() {
    m_productThrottle.onEvent();
}

SharedFuture<SyncReport> SyncService::run(QString businessId, bool force) {
    if (m_pass) {
        if (!force)
            return *m_pass;
        // The pass in flight read its rows before this caller queued its own: one more pass follows.
        if (!m_rerun)
            m_rerun.emplace();
        m_rerunBusiness = businessId;
        return m_rerun->future();
    }
    return startPass(businessId, force);
}

SharedFuture<SyncReport> SyncService::startPass(const QString& businessId, bool force) {
    auto future = SharedFuture<SyncReport>::start(pass(businessId, force));
    m_pass = future;
    std::weak_ptr<int> alive = m_alive;
    future.onComplete([this, alive, future] {
        if (alive.expired())
            return;
        if (m_pass && m_pass->sameAs(future))
            m_pass.reset();
        if (m_rerun) {
            Promise<SyncReport> waiting = *m_rerun;
            m_rerun.reset();
            waiting.follow(startPass(m_rerunBusiness, true));
        }
    });
    return future;
}

QCoro::Task<SyncReport> SyncService::pass(QString businessId, bool force) {
    std::weak_ptr<int> alive = m_alive;
    SyncReport report;
    const auto& session = m_client.auth().currentSession();
    const QString userId = session ? session->user.id : QString();

    const QList<OutboxOp> due = co_await m_db.dueOps(force ? farFuture() : appClock().now());
    QList<OutboxOp> mine;
    for (const OutboxOp& op : due)
        if (!userId.isEmpty() && op.businessId == businessId && op.userId == userId)
            mine.append(op);

    bool claimed = false;
    std::optional<std::pair<QString, OutboxOpsCompanion>> unwritten;
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (alive.expired())
            co_return report;
        const std::optional<QString> nextId =
            i + 1 < mine.size() ? std::optional<QString>(mine[i + 1].id) : std::nullopt;
        std::optional<SharedFuture<bool>> step;
        Pipeline pipeline;
        pipeline.onSending = [this, &step, &unwritten, nextId] {
            if (step)
                return;
            step = SharedFuture<bool>::start(storeAndClaim(std::move(unwritten), nextId));
            unwritten.reset();
        };
        const Sent outcome = co_await send(mine[i], claimed, &pipeline);
        if (alive.expired())
            co_return report;
        if (step) {
            claimed = co_await *step;
        } else {
            // No request went out for this row: the answer before it is stored now.
            claimed = false;
            if (unwritten)
                co_await storeAndClaim(std::move(unwritten), std::nullopt);
            unwritten.reset();
        }
        if (pipeline.success)
            unwritten = std::make_pair(mine[i].id, *pipeline.success);
        switch (outcome) {
        case Sent::synced:
            ++report.synced;
            break;
        case Sent::conflict:
            ++report.conflicts;
            break;
        case Sent::failed:
            break;
        case Sent::retry:
            if (claimed) {
                // Claimed ahead but not sent: back to the queue as it was.
                OutboxOpsCompanion back;
                back.status = OutboxStatus::Pending;
                co_await m_db.updateOpsWhere(
                    Col(QStringLiteral("id")).eq(sqlText(*nextId)) &&
                        Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Syncing))),
                    back);
            }
            syncOffline().set(true);
            report.offline = true;
            co_return report;
        }
    }
    if (unwritten)
        co_await storeAndClaim(std::move(unwritten), std::nullopt);

    bool refreshed = true;
    try {
        co_await refreshProducts(businessId);
        if (!alive.expired() && !(co_await m_db.pendingManualRate(businessId)))
            co_await refreshRate(businessId);
    } catch (...) {
        refreshed = false;
    }
    if (alive.expired())
        co_return report;
    if (!refreshed) {
        syncOffline().set(true);
        report.offline = true;
        co_return report;
    }
    syncOffline().set(false);
    co_await m_db.setValue(kv::lastSyncOk, appClock().now().toLocalTime().toString(Qt::ISODateWithMs));
    co_return report;
}

QCoro::Task<SyncService::Sent> SyncService::send(OutboxOp op, bool claimed, Pipeline* pipeline) {
    std::weak_ptr<int> alive = m_alive;
    if (!claimed && !co_await m_db.claimOp(op.id))
        co_return Sent::failed;

    // The kind column comes from a local file: only the known kinds reach the server.
    const auto procedure = procedureForKind(op.kind);
    if (!procedure)
        co_return co_await fail(op, SyncOutcome::failed, QStringLiteral("UNKNOWN_KIND ") + op.kind);

    const bool isSale = op.kind == QLatin1String("create_sale");
    QString origin;
    bool datedSale = false;
    std::exception_ptr error;
    Json answer;
    try {
        Json payload = parseObject(op.payload);
        if (isSale) {
            origin = originFor(op.createdAt, appClock().now(), static_cast<int>(op.attempts));
            payload["p_origin"] = sstr(origin);
        }
        datedSale = payload.contains("p_sold_at") && !payload["p_sold_at"].is_null();
        // The payload goes to the request whole; the rare refusal that needs it again reads the row again.
        auto call = m_client.rpc(*procedure, std::move(payload)).timeout(kSyncCallLimit);
        if (pipeline && pipeline->onSending)
            pipeline->onSending();
        answer = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (alive.expired())
        co_return Sent::retry;

    if (!error) {
        OutboxOpsCompanion done;
        done.status = OutboxStatus::Synced;
        done.lastError = Value<QString>::null();
        done.result = answer.is_null() ? QStringLiteral("null") : qstr(answer.dump());
        if (pipeline) {
            pipeline->success = done;
            co_return Sent::synced;
        }
        co_await m_db.updateOp(op.id, done);
        co_return Sent::synced;
    }

    std::optional<PostgrestException> refused;
    QString errorText;
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& e) {
        refused = e;
    } catch (...) {
        errorText = verallo::errorText(std::current_exception());
    }
    if (!refused)
        co_return co_await fail(op, SyncOutcome::retry, errorText);

    if (refused->message().contains(QLatin1String("INVALID_SOLD_AT")) && datedSale) {
        // The server distrusts this device's clock: it stamps the sale itself.
        Json payload = parseObject(op.payload);
        if (isSale)
            payload["p_origin"] = sstr(origin);
        payload["p_sold_at"] = nullptr;
        OutboxOpsCompanion rewritten;
        rewritten.payload = qstr(payload.dump());
        co_await m_db.updateOp(op.id, rewritten);
        const auto again = co_await m_db.findOp(op.id);
        if (!again)
            co_return Sent::failed;
        co_return co_await send(*again, true, pipeline);
    }
    co_return co_await fail(op, classify(refused->message(), refused->code().value_or(QString())),
                            errorTextOf(*refused));
}

QCoro::Task<bool> SyncService::storeAndClaim(std::optional<std::pair<QString, OutboxOpsCompanion>> answered,
                                             std::optional<QString> next) {
    if (!answered && !next)
        co_return false;
    const QDateTime now = appClock().now();
    co_return co_await m_db.transaction<bool>([answered, next, now](Executor& ex) {
        const Col id(QStringLiteral("id"));
        if (answered)
            ex.update(OutboxOps(), id.eq(sqlText(answered->first)), answered->second.withUpdatedAt(now));
        if (!next)
            return false;
        OutboxOpsCompanion claim;
        claim.status = OutboxStatus::Syncing;
        claim.updatedAt = now;
        return ex.update(
                   OutboxOps(),
                   id.eq(sqlText(*next)) &&
                       Col(QStringLiteral("status")).eq(sqlText(outboxStatusName(OutboxStatus::Pending))),
                   claim) > 0;
    });
}

QCoro::Task<SyncService::Sent> SyncService::fail(OutboxOp op, SyncOutcome outcome, QString error) {
    if (outcome != SyncOutcome::retry && op.kind == QLatin1String("create_product")) {
        // The product was shown before the server confirmed it; it never will.
        const Json payload = Json::parse(op.payload.toStdString(), nullptr, false);
        if (payload.is_object() && payload.value("p_id", Json()).is_string())
            co_await m_db.deleteWhere(
                m_db.localProducts,
                Col(QStringLiteral("id")).eq(sqlText(qstr(payload["p_id"].get<std::string>()))));
    }
    const qint64 attempts = op.attempts + 1;
    OutboxOpsCompanion changes;
    changes.attempts = attempts;
    changes.lastError = error;
    switch (outcome) {
    case SyncOutcome::conflict:
        changes.status = OutboxStatus::Conflict;
        changes.nextAttemptAt = Value<QDateTime>::null();
        break;
    case SyncOutcome::failed:
        changes.status = OutboxStatus::Failed;
        changes.nextAttemptAt = Value<QDateTime>::null();
        break;
    case SyncOutcome::retry:
        changes.status = OutboxStatus::Pending;
        changes.nextAttemptAt = appClock().now().addSecs(backoff(static_cast<int>(attempts)).count());
        break;
    }
    co_await m_db.updateOp(op.id, changes);
    switch (outcome) {
    case SyncOutcome::conflict:
        co_return Sent::conflict;
    case SyncOutcome::retry:
        co_return Sent::retry;
    case SyncOutcome::failed:
        break;
    }
    co_return Sent::failed;
}

// ---------------------------------------------------------------- user actions

QCoro::Task<int> SyncService::discard(QString opId) {
    return m_db.failUnsentOp(opId, kDiscarded);
}

QCoro::Task<> SyncService::useCurrentPrices(OutboxOp op, QString businessId) {
    try {
        co_await refreshProducts(businessId);
    } catch (...) {
        // Offline: the mirror as it stands is the best price list there is.
    }
    Json payload = parseObject(op.payload);
    Query query;
    query.where = Col(QStringLiteral("business_id")).eq(sqlText(businessId));
    std::map<QString, Decimal> prices;
    for (const LocalProduct& product : co_await m_db.select(m_db.localProducts, query))
        prices[product.id] = product.priceCup;
    const auto tiers = parseTierMap(co_await m_db.getValue(kv::tiers));

    if (payload.contains("p_items") && payload["p_items"].is_array()) {
        for (Json& item : payload["p_items"]) {
            if (!item.is_object() || !item.value("product_id", Json()).is_string())
                continue;
            const QString productId = qstr(item["product_id"].get<std::string>());
            auto price = prices.find(productId);
            if (price == prices.end())
                continue;
            // The server prices a line by its quantity tier, so the expected price must follow the same rule.
            const auto productTiers = tiers.find(productId);
            const Decimal quantity = decimalFromJson(item.value("quantity", Json()));
            item["expected_unit_price_cup"] = decimalToJson(tierUnitPrice(
                price->second,
                productTiers == tiers.end() ? QList<std::pair<Decimal, Decimal>>() : productTiers->second,
                quantity));
        }
    }
    OutboxOpsCompanion changes;
    changes.payload = qstr(payload.dump());
    changes.status = OutboxStatus::Pending;
    changes.nextAttemptAt = Value<QDateTime>::null();
    co_await m_db.updateOp(op.id, changes);
}

QCoro::Task<> SyncService::forceWithNegativeStock(OutboxOp op, bool isAdmin) {
    if (!isAdmin)
        throw StateError(QStringLiteral("ADMIN_REQUIRED"));
    Json payload = parseObject(op.payload);
    payload["p_allow_negative"] = true;
    OutboxOpsCompanion changes;
    changes.payload = qstr(payload.dump());
    changes.status = OutboxStatus::Pending;
    changes.nextAttemptAt = Value<QDateTime>::null();
    co_await m_db.updateOp(op.id, changes);
}

QCoro::Task<> SyncService::retryNow(QString opId) {
    OutboxOpsCompanion changes;
    changes.status = OutboxStatus::Pending;
    changes.nextAttemptAt = Value<QDateTime>::null();
    co_await m_db.updateOp(opId, changes);
}

QCoro::Task<> SyncService::refreshProducts(QString businessId) {
    return verallo::refreshProducts(m_db, m_client, businessId);
}

QCoro::Task<> SyncService::refreshRate(QString businessId) {
    return verallo::refreshRate(m_db, m_client, businessId);
}

} // namespace verallo
