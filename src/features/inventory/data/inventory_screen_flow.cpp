/*
 * Keeps the data behind the inventory screen and decides which actions the current role may take.
 * Changes in the products, membership or payment configuration all lead to read(), which
 * recomputes the whole state and then emits changed(). Changing the filter takes a shorter path
 * that only selects again from the active products. The open methods check the role state left by
 * the last read() before they hand a location to the navigation.
 */
#include "features/inventory/data/inventory_screen_flow.h"

#include "app/router/app_routes.h"
#include "core/async/shared_future.h"
#include "core/providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

// The router is read at each push, not when the flow is built. Only a pointer to the container is
// captured, so the container must outlive the function. The future's result is dropped, since
// nothing here waits for what the opened page returns.
InventoryNavigation routerNavigation(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    return {[scope](const QString& location) {
        SharedFuture<std::optional<QVariant>>::start(scope->read(routerProvider)->push(location));
    }};
}

} // namespace

// A navigation whose push is empty falls back to the router. m_cameWithFilter keeps whether the
// parameter was present at all, which the parsed filter no longer tells.
InventoryScreenFlow::InventoryScreenFlow(ProviderContainer& container, std::optional<QString> filterParam,
                                         InventoryNavigation navigation, QObject* parent)
    : QObject(parent), m_container(container),
      m_navigation(navigation.push ? std::move(navigation) : routerNavigation(container)),
      m_filter(inventoryFilterFromParam(filterParam.value_or(QString()))),
      m_cameWithFilter(filterParam.has_value()) {
    const auto update = [this](const auto&) { read(); };
    m_subscriptions.push_back(container.listen(productsProvider, update));
    m_subscriptions.push_back(container.listen(membershipProvider, update));
    m_subscriptions.push_back(container.listen(paymentConfigProvider, update));
    // Fills the state before the constructor returns, so the getters can be used at once. The
    // changed() it emits reaches nobody, as no one can have connected yet.
    read();
}

void InventoryScreenFlow::setFilter(InventoryFilter filter) {
    if (filter == m_filter)
        return;
    m_filter = filter;
    // The figures stay as they are: they count the active products whatever the filter, so the
    // labels keep their numbers.
    m_shown = filteredProducts(m_active, m_filter);
    emit changed();
}

QString InventoryScreenFlow::filterLabel(InventoryFilter filter, bool withCount) const {
    switch (filter) {
    case InventoryFilter::All:
        return withCount ? QStringLiteral("Todos (%1)").arg(m_figures.products) : QStringLiteral("Todos");
    case InventoryFilter::Low:
        return QStringLiteral("Inventario bajo (%1)").arg(m_figures.low);
    case InventoryFilter::Out:
        return QStringLiteral("Agotados (%1)").arg(m_figures.out);
    }
    return {};
}

QString InventoryScreenFlow::emptyMessage() const {
    if (m_filter != InventoryFilter::All)
        return QStringLiteral("Nada en esta lista. Buena señal.");
    return QStringLiteral("Aquí no hay nada todavía.\nCrea tu primer producto y verás cuánto te queda.");
}

bool InventoryScreenFlow::offersNewProduct() const {
    // An empty result under another filter only means that no product matches it, so the offer
    // requires the full list.
    return m_admin && m_filter == InventoryFilter::All && m_active.isEmpty();
}

void InventoryScreenFlow::openReceive() {
    // The role is checked here as well as exposed through mayReceive(), so a call from a stale
    // button does nothing.
    if (m_mayReceive)
        m_navigation.push(QStringLiteral("/inventario/recibir"));
}

void InventoryScreenFlow::openCount() {
    if (m_admin)
        m_navigation.push(QStringLiteral("/inventario/conteo"));
}

void InventoryScreenFlow::openWaste() {
    if (m_admin)
        m_navigation.push(QStringLiteral("/mas/mermas"));
}

void InventoryScreenFlow::openProduct(const QString& productId) {
    if (m_admin)
        m_navigation.push(QStringLiteral("/inventario/") + productId);
}

void InventoryScreenFlow::openNewProduct() {
    if (offersNewProduct())
        m_navigation.push(QStringLiteral("/productos/nuevo"));
}

void InventoryScreenFlow::read() {
    const std::optional<Membership> membership = loadedMembership(m_container);
    m_admin = membership && membership->isAdmin();
    const auto config = m_container.read(paymentConfigProvider).valueOrNull();
    // A seller needs both the membership and the configuration loaded; until then receiving stays
    // closed. An administrator does not depend on the configuration.
    m_mayReceive = m_admin || (membership && config && config->sellersCanReceive);
    m_active = activeProducts(m_container.read(productsProvider).valueOrNull().value_or(QList<Product>{}));
    // The list shown and the figures both derive from m_active, so it is set first. changed()
    // comes last, so that listeners find all of them in agreement.
    m_shown = filteredProducts(m_active, m_filter);
    m_figures = inventoryFigures(m_active);
    emit changed();
}

} // namespace verallo
