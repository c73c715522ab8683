#pragma once

#include "core/state/state.h"
#include "features/inventory/data/stock_figures.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace verallo {

// Where the inventory screen leads; the router's by default, a recorder in tests.
struct InventoryNavigation {
    std::function<void(const QString& location)> push;
};

// The state of the inventory screen for both its layouts: the active products with their figures, the
// filter and the role's actions. Everything is computed again when the products, the membership or the
// payment configuration change; the value at cost watches the costs on its own (InventoryValueCard).
class InventoryScreenFlow : public QObject {
    Q_OBJECT
public:
    // `filterParam`: the route's "f", or none.
    InventoryScreenFlow(ProviderContainer& container, std::optional<QString> filterParam,
                        InventoryNavigation navigation = {}, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    InventoryFilter filter() const { return m_filter; }
    void setFilter(InventoryFilter filter);
    // Whether the route brought a filter parameter (the filter panel then starts open).
    bool cameWithFilter() const { return m_cameWithFilter; }

    const QList<Product>& active() const { return m_active; }
    const QList<Product>& shown() const { return m_shown; }
    const InventoryFigures& figures() const { return m_figures; }
    bool isAdmin() const { return m_admin; }
    // Administrators, and sellers of a shop that lets them receive goods.
    bool mayReceive() const { return m_mayReceive; }

    // "Todos (n)", "Inventario bajo (n)", "Agotados (n)"; the narrow chips say "Todos" alone.
    QString filterLabel(InventoryFilter filter, bool withCount = true) const;
    // The empty list's message, and whether it offers "Agregar producto".
    QString emptyMessage() const;
    bool offersNewProduct() const;

    void openReceive();
    void openCount();
    void openWaste();
    // Administrators only; nothing for anybody else.
    void openProduct(const QString& productId);
    void openNewProduct();

signals:
    void changed();

private:
    void read();

    ProviderContainer& m_container;
    InventoryNavigation m_navigation;
    InventoryFilter m_filter;
    bool m_cameWithFilter;
    QList<Product> m_active;
    QList<Product> m_shown;
    InventoryFigures m_figures;
    bool m_admin = false;
    bool m_mayReceive = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
