#pragma once

#include "core/state/state.h"
#include "features/parties/data/customers_list_flow.h"
#include "features/parties/ui/party_list_screen.h"

#include <QList>

#include <functional>

namespace verallo {

class CustomerTile;

// The screen of "/mas/clientes": the shop's customer book with what each customer owes, searched by name or
// phone, with the total owed on top. Administrators add customers from here; a tap opens a customer's page.
class CustomersScreen : public PartyListScreen {
    Q_OBJECT
public:
    // `openCustomer` opens a customer's page; by default through the application's router.
    explicit CustomersScreen(ProviderContainer& container,
                             std::function<void(const QString& id)> openCustomer = {},
                             QWidget* parent = nullptr);

    CustomersListFlow* flow() const { return m_flow; }
    QList<CustomerTile*> tiles() const;

    // Opens the editor for a new customer (the bar's "Nuevo cliente" and the empty book's action).
    void addCustomer();

protected:
    State state() const override;
    void reload() override;
    void add() override { addCustomer(); }
    PartyTile* newTile(std::function<void(const QString& id)> open) override;
    void fillTile(PartyTile* tile, qsizetype index) override;

private:
    CustomersScreen(ProviderContainer& container, CustomersListFlow* flow,
                    std::function<void(const QString& id)> openCustomer, QWidget* parent);

    CustomersListFlow* m_flow;
};

// The screen the route table shows for "/mas/clientes".
QWidget* makeCustomersScreen(ProviderContainer& container);

} // namespace verallo
