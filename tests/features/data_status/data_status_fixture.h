#pragma once

#include "../payments/payments_fixture.h"

#include "app/messages/message_bar.h"
#include "app/ui/reduced_motion.h"
#include "core/json/json_decimal.h"
#include "core/sync/sync_service.h"
#include "features/data_status/data/sync_screen_flow.h"

#include <QUuid>

namespace verallo::test {

// The demo shop with its admin signed in (a seller can sign in instead), sales queued on this device as the
// sales repository queues them, and a window to put the screens in.
class DataStatusTest : public PaymentsTest {
protected:
    void TearDown() override {
        widget.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PaymentsTest::TearDown();
    }

    // The signed-in user's id.
    QString me() const { return client->auth().currentSession()->user.id; }

    // Queues a sale of `quantity` of the demo product `index`, at `price` (the product's price when none),
    // for the signed-in user; its id.
    QString queueSale(int index, const char* quantity, std::optional<Json> price = std::nullopt,
                      Json extra = Json::object()) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json payload{
            {"p_business", sstr(business())},
            {"p_idempotency_key", sstr(id)},
            {"p_items",
             Json::array({Json{
                 {"product_id", sstr(productId(index))},
                 {"quantity", quantity},
                 {"expected_unit_price_cup",
                  price.value_or(Json(decimalFromJson(serverProduct(index)["price_cup"]).toStdString()))}}})},
            {"p_discount_cup", "0"},
            {"p_payment_method", "cup_cash"},
            {"p_payment_status", "paid"},
            {"p_notes", nullptr},
            {"p_exchange_rate_id", nullptr},
            {"p_sold_at", sstr(clock.now().toUTC().toString(Qt::ISODateWithMs))}};
        payload.update(extra);
        return queue(QStringLiteral("create_sale"), payload, id);
    }

    QString queue(const QString& kind, const Json& payload, QString id = {}) {
        if (id.isEmpty())
            id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QDateTime now = clock.now();
        await(
            db->enqueue(OutboxOpChanges::insert(id, business(), me(), kind, qstr(payload.dump()), now, now)));
        return id;
    }

    // Puts the row in `status` with `error`, as a pass would have left it.
    void setState(const QString& id, OutboxStatus status, std::optional<QString> error = std::nullopt,
                  qint64 attempts = 1) {
        OutboxOpChanges changes;
        changes.status = status;
        changes.attempts = attempts;
        if (error)
            changes.lastError = *error;
        await(db->updateOp(id, changes));
    }

    Decimal serverStock(int index) { return decimalFromJson(serverProduct(index)["stock_quantity"]); }

    // Lets the providers and widgets come up to date until `ready` holds.
    bool settle(const std::function<bool()>& ready = [] { return true; }) {
        const bool done = runUntil([&] {
            container->flush();
            QCoreApplication::processEvents();
            return !container->read(membershipProvider).isLoading() &&
                   container->read(unsyncedOpsProvider).hasValue() && ready();
        });
        QCoreApplication::processEvents();
        return done;
    }

    template <typename W> W& show(W* shown, QSize size = {480, 900}) {
        widget.reset(shown);
        widget->resize(size);
        widget->show();
        settle();
        return *shown;
    }

    QString message() {
        MessageBarManager* bars = MessageBarManager::forContext(widget.get());
        return bars && bars->current() ? bars->current()->text() : QString();
    }

    ScopedReduceMotion still{true};
    std::unique_ptr<QWidget> widget;
};

} // namespace verallo::test
