#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/time/clock.h"
#include "features/parties/data/party_input.h"
#include "features/parties/data/supplier.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

class BackendClient;

// A supplier as the editor saves it: what every person's input has.
using SupplierInput = PartyInput;

// How a payment to a supplier was made; sent as "Efectivo" or "Transferencia".
enum class SupplierPayMethod { Cash, Transfer };
QString supplierPayMethodText(SupplierPayMethod method);

// A payment to a supplier. Its id is the payment's key on the server: sending the same id again is the same
// payment, never a second one.
struct SupplierPayment {
    QString id;
    QString supplierId;
    Decimal amount;
    SupplierPayMethod method = SupplierPayMethod::Cash;
    // None when empty.
    std::optional<QString> note;

    bool operator==(const SupplierPayment& other) const = default;
};

// The suppliers on the server. Every call is online only and gives up after kCallLimit (a time-out error);
// server refusals are PostgrestException.
class SupplierRepository {
public:
    static constexpr Millis kCallLimit{15000};

    explicit SupplierRepository(BackendClient& client);

    // "list_suppliers": the suppliers in the server's order.
    QCoro::Task<QList<Supplier>> list(QString businessId);
    // "upsert_supplier"; gives the supplier's id, which the server answers as a text (FormatException for
    // anything else).
    QCoro::Task<QString> save(QString businessId, SupplierInput input);
    // "supplier_purchases" of one supplier, in the server's order.
    QCoro::Task<QList<SupplierPurchase>> purchases(QString businessId, QString supplierId);
    // "add_supplier_payment"; the amount goes as its plain decimal text, unrounded.
    QCoro::Task<> addPayment(QString businessId, SupplierPayment payment);
    // "delete_supplier": the supplier leaves the list; its purchases and payments stay.
    QCoro::Task<> remove(QString businessId, QString supplierId);

private:
    BackendClient* m_client;
};

} // namespace verallo
