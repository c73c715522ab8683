#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/parties/data/supplier_payment_flow.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class SoftDialog;
class VrPill;

// The content of "Registrar pago": the amount (prefilled with what is owed), the method chips and a note.
// "Guardar" checks and sends inside the dialog; a refusal or a failure is said under the fields, and after a
// failure the fields stay as they were sent so that "Guardar" retries that very payment. A recorded payment
// closes the dialog and the page behind it says "Pago registrado: <importe>".
class SupplierPaymentCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    SupplierPaymentCard(SoftDialog& dialog, ProviderContainer& container, QString supplierId, Decimal owed,
                        QWidget* page);
    ~SupplierPaymentCard() override;

    const SupplierPaymentFlow& flow() const { return *m_flow; }
    QLineEdit* amountField() const { return m_amount; }
    VrPill* cashChip() const { return m_cash; }
    VrPill* transferChip() const { return m_transfer; }
    QLineEdit* noteField() const { return m_note; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* cancelButton() const { return m_cancel; }
    KeyButton* saveButton() const { return m_save; }

    SupplierPaymentForm form() const;
    void setMethod(SupplierPayMethod method);
    void save();

private:
    QCoro::Task<> saveFlow();
    void setBusy(bool busy);

    SoftDialog& m_dialog;
    QPointer<QWidget> m_page;
    std::unique_ptr<SupplierPaymentFlow> m_flow;
    SupplierPayMethod m_method = SupplierPayMethod::Cash;
    QLineEdit* m_amount;
    VrPill* m_cash;
    VrPill* m_transfer;
    QLineEdit* m_note;
    QLabel* m_error;
    QPushButton* m_cancel;
    KeyButton* m_save;
    bool m_busy = false;
};

// Opens "Registrar pago" for the supplier `supplierId`, who is owed `owed`, over the page of `context`, and
// gives the dialog back at once; it closes with true once the payment is recorded.
SoftDialog* openSupplierPayment(QWidget* context, ProviderContainer& container, const QString& supplierId,
                                const Decimal& owed);

} // namespace verallo
