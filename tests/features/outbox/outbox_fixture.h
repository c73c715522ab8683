/*
 * Puts writes in the outbox and looks at what the server holds after they are sent. Each queuing
 * method builds the JSON arguments of one server procedure and hands them to enqueue, which
 * returns the row's id; nothing is sent until a test runs a sync pass. Writes depend on each other
 * through keys chosen on the device: the key given to the first write is repeated in the payload
 * of the second, before the server has seen either. Once a pass has run, the lookup methods search
 * the backend's tables and outbox() reads the local rows, so a test can compare both sides.
 */
#pragma once

#include "core/sync/sync_fixture.h"
#include "support/backend/demo_shop.h"
#include "support/backend/product_procedures.h"
#include "support/backend/receive_procedures.h"
#include "support/backend/supplier_procedures.h"

#include <QUuid>

#include <vector>

namespace verallo::test {

// The demo shop with every procedure the outbox kinds call (the kinds themselves are the features' own, as
// the program registers them), and payloads for each kind as its feature queues them, so that one test can
// put any sequence of dependent writes in the queue and drive the sync engine itself.
class OutboxKindsTest : public SyncTest {
public:
    // Parameterised cases queue and check through these.
    using SyncTest::backend;
    using SyncTest::serverProduct;

    // Used both to create the seller's account and to sign in with it, so the two cannot drift
    // apart.
    static inline const QString kSellerEmail = QStringLiteral("luis@example.com");
    static inline const QString kSellerPassword = QStringLiteral("caja segura");

    void SetUp() override {
        SyncTest::SetUp();
        installProductProcedures(backend);
        installReceiveProcedures(backend);
        installSupplierProcedures(backend);
        // The supplier goes straight into the server's table rather than through the outbox, so
        // receiptLink has a supplier to name without queuing another write first.
        supplierId = newKey();
        backend.table(QStringLiteral("suppliers"))
            .push_back(Json{{"id", sstr(supplierId)},
                            {"business_id", sstr(business())},
                            {"name", "Dulcería Ana"},
                            {"phone", nullptr},
                            {"notes", nullptr},
                            {"created_at", "2026-01-01T10:00:00Z"},
                            {"deleted_at", nullptr}});
    }

    // Braces are left out because ids are compared as exact text when rows are looked up.
    static QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
    // Reads the test's clock, not the system's, so advancing the clock moves the times written in
    // payloads.
    std::string nowText() const { return sstr(clock.now().toUTC().toString(Qt::ISODateWithMs)); }

    // Each queues one row of its kind for `user` (the signed-in admin by default) and gives its id.
    QString startShift(const QString& shiftId, const QString& user = {}) {
        // The payload carries no shift id: shiftId is passed only as the row's own id. Checks on
        // the server's side therefore find the shift through startedShift().
        return enqueue(QStringLiteral("start_shift"), Json{{"p_opening", "100"}}, shiftId, {}, user);
    }
    QString cashMove(const QString& shiftId, const QString& user = {}) {
        // p_shift is the key the device gave the shift, which may still be waiting in the queue.
        return enqueue(QStringLiteral("cash_movement"),
                       Json{{"p_shift", sstr(shiftId)}, {"p_amount", "50"}, {"p_reason", "Cambio"}}, {}, {},
                       user);
    }
    QString closeShift(const QString& shiftId, const QString& user = {}) {
        // The end time is fixed when the row is queued, so a later retry still sends the original
        // moment. The count of 150 equals the opening 100 of startShift plus the 50 of one
        // cashMove.
        return enqueue(QStringLiteral("close_shift"),
                       Json{{"p_id", sstr(shiftId)},
                            {"p_ended_at", nowText()},
                            {"p_counted", Json{{"cup_cash", "150"}}},
                            {"p_note", nullptr}},
                       {}, {}, user);
    }
    QString sale(int product, int quantity, const QString& user = {}) {
        // One key serves as both the row's id and the idempotency key, which is why the id
        // returned here can be passed directly to undoSale.
        const QString id = newKey();
        // The expected price is read from the server's product now, so a price changed before the
        // pass leaves the old one in the payload. dump() turns a numeric price into bare digits; a
        // price stored as a string would keep its quotes.
        return enqueue(QStringLiteral("create_sale"),
                       Json{{"p_idempotency_key", sstr(id)},
                            {"p_items", Json::array({Json{{"product_id", sstr(productId(product))},
                                                          {"quantity", std::to_string(quantity)},
                                                          {"expected_unit_price_cup",
                                                           serverProduct(product)["price_cup"].dump()}}})}},
                       id, {}, user);
    }
    QString undoSale(const QString& saleKey) {
        // Names the sale by its idempotency key, so it can be queued before the sale has reached
        // the server. collect and uncollect take the server's sale id instead.
        return enqueue(QStringLiteral("undo_sale"), Json{{"p_idempotency_key", sstr(saleKey)}});
    }
    QString newProduct(const QString& productKey) {
        // The new product's key is the row's id and is not in the payload. A stockEntry for the
        // same key can follow at once: 10 initial units plus its default 5 make 15.
        return enqueue(QStringLiteral("create_product"),
                       Json{{"p_name", "Galletas"}, {"p_price_cup", "120"}, {"p_initial_stock", "10"}},
                       productKey);
    }
    QString stockEntry(const QString& product, const char* quantity = "5") {
        // A new key on each call makes two equal entries separate writes rather than a repeat of
        // one.
        const QString id = newKey();
        return enqueue(QStringLiteral("register_stock_entry"),
                       Json{{"p_product", sstr(product)},
                            {"p_quantity", quantity},
                            {"p_unit_cost_cup", nullptr},
                            {"p_notes", ""},
                            {"p_idempotency_key", sstr(id)}},
                       id);
    }
    QString adjustment(const QString& product, const char* delta) {
        // The delta is text and carries its own sign, so the same method adds or removes stock.
        const QString id = newKey();
        return enqueue(QStringLiteral("adjust_inventory"),
                       Json{{"p_product", sstr(product)},
                            {"p_delta", delta},
                            {"p_type", "adjustment"},
                            {"p_notes", "Recuento"},
                            {"p_idempotency_key", sstr(id)}},
                       id);
    }
    QString receipt(const QString& receiptId, int product, const char* quantity = "4") {
        // The receipt's id is both p_id and the row's id, and receiptLink repeats it later. The
        // supplier is only a name here; the link is what ties the receipt to supplierId.
        return enqueue(QStringLiteral("receive_goods"),
                       Json{{"p_id", sstr(receiptId)},
                            {"p_items", Json::array({Json{{"product_id", sstr(productId(product))},
                                                          {"quantity", quantity},
                                                          {"unit_cost_cup", "100"},
                                                          {"price_cup", nullptr}}})},
                            {"p_supplier", "Dulcería Ana"},
                            {"p_notes", nullptr}},
                       receiptId);
    }
    QString receiptLink(const QString& receiptId) {
        return enqueue(
            QStringLiteral("set_receipt_supplier"),
            Json{{"p_receipt", sstr(receiptId)}, {"p_supplier", sstr(supplierId)}, {"p_paid_cup", nullptr}});
    }
    QString collect(const QString& saleServerId) {
        return enqueue(QStringLiteral("collect_sale"), Json{{"p_sale", sstr(saleServerId)}});
    }
    QString uncollect(const QString& saleServerId) {
        return enqueue(QStringLiteral("uncollect_sale"), Json{{"p_sale", sstr(saleServerId)}});
    }
    QString manualRate(const char* value) {
        // The key identifies only the outbox row, as the payload has no field for it.
        const QString id = newKey();
        return enqueue(QStringLiteral("set_manual_rate"), Json{{"p_cup_per_usd", value}}, id);
    }

    QString userId() const {
        // Empty when nobody is signed in.
        const auto& session = client->auth().currentSession();
        return session ? session->user.id : QString();
    }
    QList<OutboxOp> outbox() { return await(db->select(db->outboxOps)); }

    // The demo shop's seller signs in instead of its admin, with `settings` merged over the shop's.
    void signInAsSeller(const Json& settings) {
        // The account, its membership and the settings are all on the server before the sign-in,
        // so whatever is read from then on already finds them. Afterwards userId() gives the
        // seller's id, to be passed to the queuing methods.
        const QString seller = backend.addUser(kSellerEmail, kSellerPassword, Json{{"full_name", "Luis"}});
        addMember(backend, business(), seller, "seller", "2026-11-02T09:00:00.000Z");
        // Merges top-level keys only: a nested object in `settings` replaces the shop's whole
        // value under that key, and keys not mentioned stay as they were.
        for (Json& row : backend.table(QStringLiteral("businesses")))
            for (const auto& [key, value] : settings.items())
                row["settings"][key] = value;
        await(client->auth().signInWithPassword(kSellerEmail, kSellerPassword));
    }

    Json* serverShift(const QString& id) { return serverRow("shifts", "id", id); }
    std::vector<Json> serverMoves(const QString& shiftId) {
        return serverRows("cash_movements", "shift_id", shiftId);
    }
    // The rows of `table` that have `value` under `key`.
    std::vector<Json> serverRows(const char* table, const char* key, const QString& value) {
        // Returns copies, which stay valid when the tables change later. A row without the key
        // reads as null, which equals no string, so it is passed over instead of throwing.
        std::vector<Json> rows;
        for (const Json& row : backend.table(QString::fromLatin1(table)))
            if (row.value(key, Json()) == sstr(value))
                rows.push_back(row);
        return rows;
    }
    int countOf(const char* table, const char* key, const QString& value) {
        return int(serverRows(table, key, value).size());
    }

    // The id of the shift the server opened first.
    QString startedShift() {
        // Relies on rows being appended in the order they are opened. With no shift yet it gives
        // an empty string.
        const Json& shifts = backend.table(QStringLiteral("shifts"));
        return shifts.empty() ? QString() : qstr(shifts[0]["id"].get<std::string>());
    }

    // Points at the first match inside the table itself, so a change through it changes the
    // server's data. Adding or removing rows can invalidate the pointer: use it before the next
    // pass. Null when nothing matches.
    Json* serverRow(const char* table, const char* key, const QString& value) {
        for (Json& row : backend.table(QString::fromLatin1(table)))
            if (row.value(key, Json()) == sstr(value))
                return &row;
        return nullptr;
    }

    // The supplier that SetUp inserted, with a new id for each test; receiptLink sends it.
    QString supplierId;
};

} // namespace verallo::test
