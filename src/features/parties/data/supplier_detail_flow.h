#pragma once

#include "core/state/state.h"
#include "features/dashboard/data/restock.h"
#include "features/parties/data/business_call.h"
#include "features/parties/data/party_page_flow.h"
#include "features/parties/data/party_page_state.h"
#include "features/parties/data/supplier.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// What one purchase row of the supplier's page says.
struct PurchaseRowTexts {
    // "<importe> <moneda base>".
    QString title;
    // "d MMM yyyy · <lo comprado>".
    QString subtitle;
    // "Pagado <importe> <moneda base>" while the purchase is not paid in full; none otherwise.
    std::optional<QString> paid;

    bool operator==(const PurchaseRowTexts& other) const = default;
};
PurchaseRowTexts purchaseRowTexts(const SupplierPurchase& purchase);

// The order message of the shop's restock suggestions: "Hola, necesito:" and a line "• <nombre>: <cantidad>
// <unidad>" for each suggestion above 0, in order; a single "• " when there is none.
QString restockOrderText(const QList<RestockSuggestion>& suggestions);

// The state of one supplier's page: the record from the supplier list, its purchases, the summary texts and
// the actions. Paying, editing and removing are for administrators (the server refuses anybody else); the
// phone and the order message are for everybody who sees the page.
class SupplierDetailFlow : public PartyPageFlowOf<Supplier> {
    Q_OBJECT
public:
    using PurchasesState = PartyHistory;

    SupplierDetailFlow(ProviderContainer& container, QString supplierId, QObject* parent = nullptr);

    const QString& supplierId() const { return m_id; }
    // The record of the list with this id; none while the list loads, when it failed or without the supplier.
    const std::optional<Supplier>& supplier() const { return m_party; }

    PurchasesState purchasesState() const;
    const QList<SupplierPurchase>& purchases() const { return m_purchases; }

    // "Por pagar <importe>" or "Al día".
    QString owedText() const;
    // "Le has comprado <importe> en total".
    QString boughtText() const;

    // The pull: the list and this supplier's purchases are read again.
    void refresh();
    // The order message from the shop's restock suggestions; without them (not an administrator, no
    // connection) it has no product lines.
    QCoro::Task<QString> orderText();
    // Removes the supplier (15 s at most), then the list is read again.
    QCoro::Task<BusinessCallOutcome> remove();

protected:
    void read() override;

private:
    AsyncValue<QList<SupplierPurchase>> m_purchasesValue = AsyncValue<QList<SupplierPurchase>>::loading();
    QList<SupplierPurchase> m_purchases;
};

} // namespace verallo
