#pragma once

#include "core/state/state.h"
#include "features/products/data/product.h"

#include <QList>
#include <QWidget>

namespace verallo {

class InventoryMetric;
class StatCard;

// The inventory's value at cost, on a card of its own: the only part of the screen that watches the costs, so
// their arrival rebuilds nothing else. Absent (hidden) while the costs load or when they failed.
class InventoryValueCard : public QWidget {
    Q_OBJECT
public:
    // A figure card among the narrow form's, or a metric alike the wide form's other metrics.
    enum class Look { FigureCard, Metric };

    InventoryValueCard(ProviderContainer& container, QString label, Look look, QWidget* parent = nullptr);

    // Nothing is shown to a user who is not an administrator.
    void setProducts(QList<Product> active, bool admin);
    // The value shown; empty while there is none.
    QString valueText() const;

private:
    void refresh();

    ProviderContainer& m_container;
    QList<Product> m_active;
    bool m_admin = false;
    StatCard* m_card = nullptr;
    InventoryMetric* m_metric = nullptr;
    ProviderSubscription m_costs;
};

} // namespace verallo
