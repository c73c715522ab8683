/*
 * Builds the links at the foot of an edited product's form and keeps the administrator's buttons
 * in step with the flow. The constructor wires each click straight to one of the caller's
 * callbacks; refresh() then decides whether the cost history and the deletion are shown, and when
 * deleting is possible.
 */
#include "features/products/ui/product_form_links.h"

#include "features/products/ui/product_form_flow.h"
#include "features/products/ui/product_form_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace verallo {

ProductFormLinks::ProductFormLinks(ProductFormFlow* flow, ProductFormLinkActions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    // A new product gets no buttons, so m_costHistory and m_delete stay null, which refresh()
    // checks for.
    if (!flow->isEditing()) {
        hide();
        return;
    }
    column->addWidget(product_form::sectionTitle(QStringLiteral("Más sobre este producto")));
    QPushButton* movements = product_form::outlinedLink(QStringLiteral("Ver movimientos de inventario"));
    connect(movements, &QPushButton::clicked, this, std::move(actions.openInventory));
    column->addWidget(movements);
    QPushButton* stats = product_form::outlinedLink(QStringLiteral("Ver estadísticas"));
    connect(stats, &QPushButton::clicked, this, std::move(actions.openStatistics));
    column->addWidget(stats);
    m_costHistory = product_form::outlinedLink(QStringLiteral("Historial de costos"));
    connect(m_costHistory, &QPushButton::clicked, this, std::move(actions.openCostHistory));
    column->addWidget(m_costHistory);
    m_delete = product_form::outlinedLink(QStringLiteral("Eliminar producto"));
    m_delete->setObjectName(QStringLiteral("deleteProduct"));
    m_delete->setProperty("tone", QStringLiteral("danger"));
    connect(m_delete, &QPushButton::clicked, this, std::move(actions.remove));
    column->addWidget(m_delete);
}

// Has to run once after construction too, as the constructor leaves both buttons visible and
// enabled whoever the user is. Saving and deleting share the busy flag, so either one disables the
// delete button.
void ProductFormLinks::refresh() {
    if (m_costHistory)
        m_costHistory->setVisible(m_flow->isAdmin());
    if (m_delete) {
        m_delete->setVisible(m_flow->isAdmin());
        m_delete->setEnabled(!m_flow->isBusy());
    }
}

} // namespace verallo
