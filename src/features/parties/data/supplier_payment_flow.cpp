#include "features/parties/data/supplier_payment_flow.h"

#include "core/backend/repeat_safe_write.h"
#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/text/trimmed.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/suppliers_providers.h"

#include <QUuid>

#include <map>

namespace verallo {

namespace {

// By supplier id, for as long as the program runs: a payment sent whose outcome is not known yet. The dialog
// opened again offers that very payment under its id, never a new one that could be recorded beside it.
std::map<QString, SupplierPayment>& unfinishedPayments() {
    static std::map<QString, SupplierPayment> payments;
    return payments;
}

} // namespace

SupplierPaymentFlow::SupplierPaymentFlow(ProviderContainer& container, QString supplierId, Decimal owed)
    : m_container(container), m_supplierId(std::move(supplierId)), m_owed(std::move(owed)) {
    const auto unfinished = unfinishedPayments().find(m_supplierId);
    if (unfinished != unfinishedPayments().end()) {
        m_sent = unfinished->second;
        m_id = m_sent->id;
    } else {
        m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
}

QString SupplierPaymentFlow::initialAmount() const {
    if (m_sent)
        return Money::amount(m_sent->amount);
    return m_owed > Decimal(0) ? Money::amount(m_owed) : QString();
}

std::variant<SupplierPayment, QString> SupplierPaymentFlow::check(const SupplierPaymentForm& form) const {
    const std::optional<Decimal> amount = Money::tryParseAmount(form.amount.trimmed());
    if (!amount || amount->sign() <= 0)
        return kInvalidAmount;
    if (QString refusal = refusalOf(*amount, NumberRule::money(QStringLiteral("Monto pagado")));
        !refusal.isEmpty())
        return refusal;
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
    // Fixed before sending: whatever happens next, this id stands for this payment until its outcome is
    // known. Nothing of `this` is touched after the call, since the dialog may close meanwhile.
    m_sent = payment;
    unfinishedPayments()[payment.supplierId] = payment;
    ProviderContainer& container = m_container;
    std::shared_ptr<SupplierRepository> repository = container.read(supplierRepositoryProvider);
    const BusinessCallOutcome call = co_await callForBusiness(
        container,
        [repository, payment](QString business) {
            return repository->addPayment(std::move(business), payment);
        },
        QStringLiteral("Recording a supplier payment"));
    const bool paid = takeCallOutcome(outcome, call, SupplierPaymentOutcome::Kind::Paid,
                                      SupplierPaymentOutcome::Kind::Failed);
    // Ended either way: recorded, or refused by the server (which then recorded nothing).
    if (paid || (outcome.kind == SupplierPaymentOutcome::Kind::Failed && !mayHaveBeenApplied(outcome.error)))
        if (const auto kept = unfinishedPayments().find(payment.supplierId);
            kept != unfinishedPayments().end() && kept->second.id == payment.id)
            unfinishedPayments().erase(kept);
    if (paid) {
        outcome.message = QStringLiteral("Pago registrado: ") + Money::cup(payment.amount);
        container.invalidate(suppliersProvider);
        container.invalidate(supplierPurchasesProvider(payment.supplierId));
    }
    co_return outcome;
}

void SupplierPaymentFlow::unlockAfterRefusal() {
    if (!m_sent || unfinishedPayments().count(m_supplierId))
        return;
    m_sent.reset();
    m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace verallo
