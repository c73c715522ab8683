#include "features/parties/data/supplier_payment_flow.h"

#include "core/money/money.h"
#include "core/text/trimmed.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/suppliers_providers.h"

#include <QUuid>

namespace verallo {

SupplierPaymentFlow::SupplierPaymentFlow(ProviderContainer& container, QString supplierId, Decimal owed)
    : m_container(container), m_supplierId(std::move(supplierId)), m_owed(std::move(owed)),
      m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

QString SupplierPaymentFlow::initialAmount() const {
    return m_owed > Decimal(0) ? Money::amount(m_owed) : QString();
}

std::variant<SupplierPayment, QString> SupplierPaymentFlow::check(const SupplierPaymentForm& form) const {
    const std::optional<Decimal> amount = Money::tryParseAmount(form.amount.trimmed());
    if (!amount || amount->sign() <= 0)
        return kInvalidAmount;
    return SupplierPayment{m_id, m_supplierId, *amount, form.method, trimmedOrNone(form.note)};
}

QCoro::Task<SupplierPaymentOutcome> SupplierPaymentFlow::pay(SupplierPaymentForm form) {
    SupplierPaymentOutcome outcome;
    SupplierPayment payment;
    if (m_sent) {
        payment = *m_sent;
    } else {
        auto checked = check(form);
        if (auto* refusal = std::get_if<QString>(&checked)) {
            outcome.kind = SupplierPaymentOutcome::Kind::Invalid;
            outcome.message = *refusal;
            co_return outcome;
        }
        payment = std::get<SupplierPayment>(std::move(checked));
    }
    // Fixed before sending: whatever happens next, this opening's id stands for this payment. Nothing of
    // `this` is touched after the call, since the dialog may close meanwhile.
    m_sent = payment;
    ProviderContainer& container = m_container;
    std::shared_ptr<SupplierRepository> repository = container.read(supplierRepositoryProvider);
    const BusinessCallOutcome call = co_await callForBusiness(
        container,
        [repository, payment](QString business) {
            return repository->addPayment(std::move(business), payment);
        },
        QStringLiteral("Recording a supplier payment"));
    if (takeCallOutcome(outcome, call, SupplierPaymentOutcome::Kind::Paid,
                        SupplierPaymentOutcome::Kind::Failed)) {
        outcome.message = QStringLiteral("Pago registrado: ") + Money::cup(payment.amount);
        container.invalidate(suppliersProvider);
        container.invalidate(supplierPurchasesProvider(payment.supplierId));
    }
    co_return outcome;
}

} // namespace verallo
