#pragma once

#include "core/state/state.h"
#include "features/customers/data/customers_list_flow.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace verallo {

class CustomerTile;
class EmptyState;
class HubSearchField;
class IconButton;
class KeyCard;
class ScreenIntro;
class TextBlock;
class VeralloLoader;

// The screen of "/mas/clientes": the shop's customer book with what each customer owes, searched by name or
// phone, with the total owed on top. Administrators add customers from here; a tap opens a customer's page.
class CustomersScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 720;

    // `openCustomer` opens a customer's page; by default through the application's router.
    explicit CustomersScreen(ProviderContainer& container,
                             std::function<void(const QString& id)> openCustomer = {},
                             QWidget* parent = nullptr);

    CustomersListFlow* flow() const { return m_flow; }
    ScreenIntro* intro() const { return m_intro; }
    HubSearchField* searchField() const { return m_search; }
    IconButton* addButton() const { return m_add; }
    KeyCard* totalCard() const { return m_totalCard; }
    QList<CustomerTile*> tiles() const;
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* errorState() const { return m_error; }
    QLabel* noMatchLabel() const { return m_noMatch; }

    // Opens the editor for a new customer (the bar's "Nuevo cliente" and the empty book's action).
    void addCustomer();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void syncTiles();

    CustomersListFlow* m_flow;
    std::function<void(const QString&)> m_openCustomer;
    IconButton* m_add;
    IconButton* m_refresh;
    VeralloLoader* m_loader;
    EmptyState* m_error;
    ScreenIntro* m_intro;
    HubSearchField* m_search;
    KeyCard* m_totalCard;
    TextBlock* m_total;
    QLabel* m_noMatch;
    EmptyState* m_empty = nullptr;
    QWidget* m_emptyHolder;
    QWidget* m_tilesBox;
    QList<CustomerTile*> m_tiles;
};

// The screen the route table shows for "/mas/clientes".
QWidget* makeCustomersScreen(ProviderContainer& container);

} // namespace verallo
