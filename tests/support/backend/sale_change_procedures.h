#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

class TestBackend;
struct DemoShop;

// The two procedures that change a confirmed sale, each accepting exactly its parameters (404 "PGRST202"
// otherwise), both for administrators only (ADMIN_REQUIRED, 403; NOT_A_MEMBER for outsiders):
//   "cancel_sale"     {p_business, p_sale_id, p_reason}: the units not yet returned go back to stock
//                     ("sale_cancel" movements) and the sale becomes "cancelled". SALE_NOT_FOUND, or
//                     SALE_NOT_COMPLETED for a sale already cancelled; NOTES_REQUIRED for a blank reason.
//   "register_return" {p_business, p_sale_id, p_items: [{sale_item_id, quantity}], p_notes (optional),
//                     p_idempotency_key}: adds each quantity (decimal text) to its line's
//                     "returned_quantity", puts it back in stock ("return" movements) and keeps the return
//                     in "sale_returns". INVALID_QUANTITY for a quantity not above 0 or above what is left,
//                     or for no items; SALE_ITEM_NOT_FOUND for a line of another sale; SALE_NOT_COMPLETED for
//                     a cancelled sale. A repeated key answers the first return again and changes nothing.
// Tables: "sales", "sale_items", "products", "inventory_movements", "business_members", "sale_returns"; the
// history's tables ("sales", "sale_items", "profiles") exist from here on, empty until filled.
void installSaleChangeProcedures(TestBackend& backend);

// The name a member shows under in "profiles" (columns "id", "full_name"); null for a profile without one.
void setProfile(TestBackend& backend, const QString& userId, const Json& fullName);

// A sale the server recorded earlier, written straight into "sales" and "sale_items" (no stock moves).
struct RecordedSale {
    struct Line {
        QString name;
        Decimal quantity;
        Decimal unitPrice;
        Decimal returned = 0;
        QString productId;
    };
    QString businessId;
    int number = 0;
    QDateTime soldAt;
    QString soldBy;
    QList<Line> lines;
    Decimal discount = 0;
    std::optional<Decimal> deliveryFee;
    // CUP per dollar of the sale's rate, none without a rate.
    std::optional<Decimal> rate;
    bool manualRate = false;
    QString paymentMethod = QStringLiteral("cup_cash");
    bool pendingPayment = false;
    bool cancelled = false;
    bool offline = false;
    QString notes;
    // Empty: a new id.
    QString id;
};

// Writes `sale` and gives the row of "sales" (with the id it got).
Json addRecordedSale(TestBackend& backend, const RecordedSale& sale);

// The demo shop's past: two sellers (with their accounts, memberships and profiles, the admin's profile
// too) and `days` days of sales before `now`, cash and transfer, some on credit, some with a dollar rate,
// one cancelled, one partly returned, one made offline, one with a delivery fee.
void seedDemoSalesHistory(TestBackend& backend, const DemoShop& shop, const QDateTime& now, int days = 12);

} // namespace verallo
