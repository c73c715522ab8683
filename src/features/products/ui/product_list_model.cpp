/*
 * Presents the flow's visible products to item views without keeping a copy: each call reads the
 * flow by row, and a change of the list resets the model.
 */
#include "features/products/ui/product_list_model.h"

#include "features/products/ui/products_list_flow.h"

namespace verallo {

ProductListModel::ProductListModel(ProductsListFlow* flow, QObject* parent)
    : QAbstractListModel(parent), m_flow(flow) {
    // A full reset also drops the views' selection and current row.
    connect(flow, &ProductsListFlow::listChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_flow ? 0 : m_flow->visibleCount();
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    // Covers a destroyed flow and an index past the end of a list that has become shorter.
    if (!m_flow || !index.isValid() || index.row() >= m_flow->visibleCount())
        return {};
    const Product& product = m_flow->visibleProduct(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return product.name();
    case Qt::AccessibleTextRole:
        return QStringLiteral("Editar ") + product.name();
    case IdRole:
        return product.id();
    default:
        return {};
    }
}

} // namespace verallo
