#pragma once

#include "core/state/state.h"
#include "features/customers/data/customer_detail_flow.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;

namespace verallo {

class EmptyState;
class GroupedSection;
class IconButton;
class KeyButton;
class KeyCard;
class Surface;
class TextBlock;
class VeralloLoader;

// The page of one customer ("/mas/clientes/<id>"): what the customer owes against the limit, what they
// bought, the phone to copy, a reminder, the credit sales to collect and those already collected.
// Administrators edit and remove the customer from its bar.
class CustomerDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    // `close` leaves the page after a removal; by default the router closes it.
    CustomerDetailScreen(ProviderContainer& container, QString customerId, std::function<void()> close = {},
                         QWidget* parent = nullptr);

    CustomerDetailFlow* flow() const { return m_flow; }
    TextBlock* title() const { return m_title; }
    IconButton* editButton() const { return m_edit; }
    IconButton* removeButton() const { return m_remove; }
    Surface* summaryCard() const { return m_summary; }
    QStringList summaryLines() const;
    KeyCard* phoneRow() const { return m_phoneRow; }
    KeyButton* reminderButton() const { return m_remind; }
    EmptyState* salesError() const { return m_salesError; }
    GroupedSection* pendingSection() const { return m_pendingSection; }
    GroupedSection* historySection() const { return m_historySection; }
    // The "Cobrar" buttons of the sales to collect, in their order.
    QList<KeyButton*> collectButtons() const { return m_collectButtons; }

    void copyPhone();
    void remind();
    void edit();
    // Ask, then collect the sale; says how it went.
    QCoro::Task<> collect(CustomerSale sale);
    // Ask, then remove the customer; the page closes once removed.
    QCoro::Task<> removeCustomer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void rebuildSales();

    CustomerDetailFlow* m_flow;
    std::function<void()> m_close;
    TextBlock* m_title;
    IconButton* m_edit;
    IconButton* m_remove;
    IconButton* m_refresh;
    QStackedWidget* m_pages;
    VeralloLoader* m_loader;
    Surface* m_summary;
    TextBlock* m_owed;
    TextBlock* m_overLimit;
    TextBlock* m_bought;
    TextBlock* m_lastPurchase;
    TextBlock* m_notes;
    KeyCard* m_phoneRow;
    TextBlock* m_phone;
    KeyButton* m_remind;
    EmptyState* m_salesError;
    VeralloLoader* m_salesLoader;
    QWidget* m_salesBox;
    GroupedSection* m_pendingSection = nullptr;
    GroupedSection* m_historySection = nullptr;
    QList<KeyButton*> m_collectButtons;
    std::optional<QList<CustomerSale>> m_shownPending;
    std::optional<QList<CustomerSale>> m_shownCollected;
};

// The screen the route table shows for "/mas/clientes/:id".
QWidget* makeCustomerDetailScreen(ProviderContainer& container, const QString& customerId);

} // namespace verallo
