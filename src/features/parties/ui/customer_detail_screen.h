#pragma once

#include "core/state/state.h"
#include "features/parties/data/customer_detail_flow.h"
#include "features/parties/ui/party_page.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

namespace verallo {

class GroupedSection;
class KeyButton;

// The page of one customer ("/mas/clientes/<id>"): what the customer owes against the limit, what they
// bought, the phone to copy, a reminder, the credit sales to collect and those already collected.
// Administrators edit and remove the customer from its bar.
class CustomerDetailScreen : public PartyPage {
    Q_OBJECT
public:
    // `close` leaves the page after a removal; by default the router closes it.
    CustomerDetailScreen(ProviderContainer& container, QString customerId, std::function<void()> close = {},
                         QWidget* parent = nullptr);

    CustomerDetailFlow* flow() const { return m_flow; }
    KeyButton* reminderButton() const { return m_remind; }
    EmptyState* salesError() const { return historyError(); }
    GroupedSection* pendingSection() const { return m_pendingSection; }
    GroupedSection* historySection() const { return m_historySection; }
    // The "Cobrar" buttons of the sales to collect, in their order.
    QList<KeyButton*> collectButtons() const { return m_collectButtons; }

    void remind();
    void edit() override;
    // Ask, then collect the sale; says how it went.
    QCoro::Task<> collect(CustomerSale sale);
    // Ask, then remove the customer; the page closes once removed.
    QCoro::Task<> removeCustomer();

protected:
    void addActions(QVBoxLayout* column) override;
    void reload() override { m_flow->refresh(); }
    QCoro::Task<> removePerson() override { return removeCustomer(); }
    QString phone() const override { return m_flow->phone(); }

private:
    void refresh();
    void rebuildSales();

    CustomerDetailFlow* m_flow;
    TextBlock* m_overLimit;
    KeyButton* m_remind = nullptr;
    GroupedSection* m_pendingSection = nullptr;
    GroupedSection* m_historySection = nullptr;
    QList<KeyButton*> m_collectButtons;
    std::optional<QList<CustomerSale>> m_shownPending;
    std::optional<QList<CustomerSale>> m_shownCollected;
};

// The screen the route table shows for "/mas/clientes/:id".
QWidget* makeCustomerDetailScreen(ProviderContainer& container, const QString& customerId);

} // namespace verallo
