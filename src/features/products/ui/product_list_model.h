#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace verallo {

class ProductsListFlow;

// The visible products of a list flow as rows for item views. Qt::DisplayRole gives the name,
// Qt::AccessibleTextRole "Editar " and the name, IdRole the product id. The rows are made again whenever
// the flow's visible list changes.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 10;

    explicit ProductListModel(ProductsListFlow* flow, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    ProductsListFlow* flow() const { return m_flow; }

private:
    QPointer<ProductsListFlow> m_flow;
};

} // namespace verallo
