#pragma once

#include "core/state/state.h"
#include "features/parties/data/supplier_detail_flow.h"
#include "features/parties/ui/party_page.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace verallo {

class GroupedSection;
class KeyButton;

// The page of one supplier ("/mas/proveedores/<id>"): what the shop owes and has bought, the phone to copy,
// the order message from the restock suggestions and the recent purchases. Administrators record payments,
// edit the supplier and remove it; the server refuses those to anybody else.
class SupplierDetailScreen : public PartyPage {
    Q_OBJECT
public:
    // `close` leaves the page after a removal; by default the router closes it.
    SupplierDetailScreen(ProviderContainer& container, QString supplierId, std::function<void()> close = {},
                         QWidget* parent = nullptr);

    SupplierDetailFlow* flow() const { return m_flow; }
    KeyButton* payButton() const { return m_pay; }
    KeyButton* orderButton() const { return m_order; }
    EmptyState* purchasesError() const { return historyError(); }
    GroupedSection* purchasesSection() const { return m_purchasesSection; }

    void edit() override;
    void pay();
    // Builds the order message, then lets the user edit and share it.
    QCoro::Task<> order();
    // Ask, then remove the supplier; the page closes once removed.
    QCoro::Task<> removeSupplier();

protected:
    void addActions(QVBoxLayout* column) override;
    void reload() override { m_flow->refresh(); }
    QCoro::Task<> removePerson() override { return removeSupplier(); }
    QString phone() const override { return m_flow->phone(); }

private:
    void refresh();
    void rebuildPurchases();

    SupplierDetailFlow* m_flow;
    KeyButton* m_pay = nullptr;
    KeyButton* m_order = nullptr;
    GroupedSection* m_purchasesSection = nullptr;
    std::optional<QList<SupplierPurchase>> m_shownPurchases;
    bool m_ordering = false;
};

// The screen the route table shows for "/mas/proveedores/:id".
QWidget* makeSupplierDetailScreen(ProviderContainer& container, const QString& supplierId);

} // namespace verallo
