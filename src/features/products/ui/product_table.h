#pragma once

#include "app/ui/vr_table.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace verallo {

class ProductImageCache;
class ProductListModel;
class ProductRowActions;
class ProductsListFlow;

// The wide layout's table body: one 52 px row per visible product with its thumbnail and name, category,
// price, stock and status, and for admins a 40 px actions button at the end. Only the rows on screen are
// drawn.
class ProductTable : public VrTableView {
    Q_OBJECT
public:
    static constexpr int kActionsWidth = 40;
    static constexpr int kThumbSide = 34;

    // "Producto", "Categoría", "Precio", "Existencias", "Estado".
    static const std::vector<VrCol>& columns();

    ProductTable(ProductsListFlow* flow, ProductListModel* model, std::shared_ptr<ProductImageCache> cache,
                 QWidget* parent = nullptr);

    // The trailing width the rows and the header keep: 40 px for admins, none for sellers.
    qreal trailingWidth() const;
    // Follows the role: the rows' trailing area and the header's.
    void setHeader(VrTableHeader* header);
    void refreshRole();

    QRect actionsRect(const QModelIndex& index) const;
    ProductRowActions* rowActions() const { return m_actions; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<ProductsListFlow> m_flow;
    QPointer<VrTableHeader> m_header;
    ProductRowActions* m_actions;
};

} // namespace verallo
