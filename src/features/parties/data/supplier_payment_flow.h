#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/parties/data/supplier_repository.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace verallo {

// The payment dialog's fields, as typed.
struct SupplierPaymentForm {
    QString amount;
    SupplierPayMethod method = SupplierPayMethod::Cash;
    QString note;

    bool operator==(const SupplierPaymentForm& other) const = default;
};

// How a "Guardar" of the payment dialog ended.
struct SupplierPaymentOutcome {
    enum class Kind {
        // Recorded: `message` is "Pago registrado: <importe>"; the dialog closes.
        Paid,
        // Refused before any call ("Escribe un monto válido."); the fields stay as typed.
        Invalid,
        // Refused, timed out or unreachable: `message` is the friendly text. Whether the server recorded it
        // is not known, so the dialog keeps this payment, as sent, for a retry.
        Failed,
        // No membership: nothing was sent.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
    std::exception_ptr error;
};

// One opening of the payment dialog of a supplier. The payment's id is made when the dialog opens, and every
// "Guardar" sends it: the server records one payment per id, so a retry after an answer that never came
// cannot record the payment twice. Once sent, the payment keeps its id until it is known to have ended
// (recorded, or refused by the server), also when the dialog is closed and opened again: until then it is
// offered as it was sent, unchanged (`isLocked`), since the same id must never carry another amount.
class SupplierPaymentFlow {
public:
    static constexpr int kMaxNote = 200;
    static inline const QString kInvalidAmount = QStringLiteral("Escribe un monto válido.");

    SupplierPaymentFlow(ProviderContainer& container, QString supplierId, Decimal owed);

    const QString& paymentId() const { return m_id; }
    // The amount of the unfinished payment, else the amount owed, in the Spanish form ("1.234,50"); empty
    // when nothing is owed.
    QString initialAmount() const;
    // The payment sent and not known to have ended (it fixes the fields), or none.
    const std::optional<SupplierPayment>& sentPayment() const { return m_sent; }
    // The payment of `form` with this opening's id, or the refusal: no amount, or one of 0 or less.
    std::variant<SupplierPayment, QString> check(const SupplierPaymentForm& form) const;
    // Whether an attempt fixed the payment (it is being sent, or failed); its fields then no longer change.
    bool isLocked() const { return m_sent.has_value(); }

    // Sends the payment (after a failure: the one sent then); once recorded, the supplier list and the
    // supplier's purchases are read again.
    QCoro::Task<SupplierPaymentOutcome> pay(SupplierPaymentForm form);
    // After a refusal of the server the payment ended unrecorded: its fields may change again, under a new
    // id. Nothing while its outcome is unknown.
    void unlockAfterRefusal();

private:
    ProviderContainer& m_container;
    QString m_supplierId;
    Decimal m_owed;
    QString m_id;
    std::optional<SupplierPayment> m_sent;
};

} // namespace verallo
