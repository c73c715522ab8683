/*
 * Shows one money figure in either of two looks and hides itself whenever there is no figure to
 * show. The products and the role are pushed in through setProducts(), the costs come from a
 * provider subscription, and both paths end in refresh(), which recomputes the text from scratch.
 */
#include "features/inventory/ui/inventory_screen_value.h"

#include "app/ui/stat_card.h"
#include "core/money/money.h"
#include "features/inventory/data/stock_figures.h"
#include "features/inventory/ui/inventory_metric.h"
#include "features/products/data/products_providers.h"

#include <QVBoxLayout>

namespace verallo {

InventoryValueCard::InventoryValueCard(ProviderContainer& container, QString label, Look look,
                                       QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("inventoryValue"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (look == Look::Metric) {
        m_metric = new InventoryMetric(label);
        layout->addWidget(InventoryMetric::onCard(m_metric));
    } else {
        m_card = new StatCard(std::move(label), QString());
        layout->addWidget(m_card);
    }
    // The refresh() after this sets the first state: m_admin is still false, so the widget starts
    // hidden.
    m_costs = container.listen(productCostsProvider, [this](const auto&) { refresh(); });
    refresh();
}

void InventoryValueCard::setProducts(QList<Product> active, bool admin) {
    m_active = std::move(active);
    m_admin = admin;
    refresh();
}

QString InventoryValueCard::valueText() const {
    if (!m_admin)
        return {};
    const auto costs = m_container.read(productCostsProvider).valueOrNull();
    return costs ? Money::cup(inventoryValue(m_active, *costs)) : QString();
}

void InventoryValueCard::refresh() {
    const QString text = valueText();
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    // The constructor creates either m_card or m_metric, so a null m_card means the metric look.
    if (m_card)
        m_card->setValue(text);
    else
        m_metric->set(text, false);
}

} // namespace verallo
