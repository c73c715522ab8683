/*
 * Fits the shared list screen of people to the customer book. The flow holds the search, the role
 * and the visible customers; the base asks for them through state() and fills its tiles through
 * newTile and fillTile whenever the flow reports a change. Adding opens the customer editor, and
 * refreshing goes to the flow.
 */
#include "features/parties/ui/customers_screen.h"

#include "core/time/clock.h"
#include "features/parties/ui/customer_editor.h"
#include "features/parties/ui/customer_icons.h"
#include "features/parties/ui/customer_tile.h"

namespace verallo {

namespace {

// The page path keeps its final slash because the id is joined straight onto it: id "42" gives
// "/mas/clientes/42".
PartyListLook customersLook() {
    return {.objectName = QStringLiteral("customersScreen"),
            .title = QStringLiteral("Clientes"),
            .pagePath = QStringLiteral("/mas/clientes/"),
            .introId = QStringLiteral("clientes"),
            .icon = customer_icons::people,
            .introText =
                QStringLiteral("Aquí guardas a las personas que te compran. Así sabes quién te debe y "
                               "puedes recordarle el pago."),
            .searchName = QStringLiteral("Buscar clientes"),
            .addIcon = customer_icons::personAdd,
            .addLabel = QStringLiteral("Nuevo cliente"),
            .addName = QStringLiteral("newCustomer"),
            .errorName = QStringLiteral("customersError"),
            .totalCaption = QStringLiteral("Te deben en total"),
            .emptyAction = QStringLiteral("Añadir mi primer cliente"),
            .emptyName = QStringLiteral("customersEmpty"),
            .emptyHeight = 300};
}

} // namespace

CustomersScreen::CustomersScreen(ProviderContainer& container,
                                 std::function<void(const QString& id)> openCustomer, QWidget* parent)
    : CustomersScreen(container, new CustomersListFlow(container), std::move(openCustomer), parent) {}

CustomersScreen::CustomersScreen(ProviderContainer& container, CustomersListFlow* flow,
                                 std::function<void(const QString& id)> openCustomer, QWidget* parent)
    : PartyListScreen(container, *flow, customersLook(), std::move(openCustomer), parent), m_flow(flow) {
    // The flow had to exist before the base, which connects to it, so it becomes the screen's
    // child only here. showState follows because state() needs m_flow, which is not yet set while
    // the base is constructed.
    m_flow->setParent(this);
    showState();
}

QList<CustomerTile*> CustomersScreen::tiles() const {
    QList<CustomerTile*> shown;
    // The cast holds because the base gets its tiles from newTile, which makes a CustomerTile
    // here.
    for (PartyTile* tile : shownTiles())
        shown << static_cast<CustomerTile*>(tile);
    return shown;
}

void CustomersScreen::addCustomer() {
    openCustomerEditor(this, m_flow->container());
}

PartyListScreen::State CustomersScreen::state() const {
    // The values are matched to State's fields by position, so a field added or moved there must
    // be added or moved here too.
    return {m_flow->content(), m_flow->isAdmin(),   m_flow->showsTotal(),     m_flow->totalOwed(),
            m_flow->noMatch(), m_flow->emptyText(), m_flow->visible().size(), m_flow->totalIncomplete()};
}

void CustomersScreen::reload() {
    m_flow->refresh();
}

PartyTile* CustomersScreen::newTile(std::function<void(const QString& id)> open) {
    return new CustomerTile(std::move(open));
}

void CustomersScreen::fillTile(PartyTile* tile, qsizetype index) {
    // The index counts the customers who pass the search, not the whole book.
    static_cast<CustomerTile*>(tile)->setCustomer(m_flow->visible()[index], appClock().now());
}

QWidget* makeCustomersScreen(ProviderContainer& container) {
    return new CustomersScreen(container);
}

} // namespace verallo
