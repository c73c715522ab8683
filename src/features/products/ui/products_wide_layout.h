#pragma once

#include "app/ui/vr_menu.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace verallo {

class KeyButton;
class ProductImageCache;
class ProductListModel;
class ProductTable;
class ProductsContentStack;
class ProductsListFlow;
class VrHeader;
class VrPill;
class VrTableCard;
class VrTableHeader;

// The products list from 760 px on: the page header "Mis productos" with the count, "Inventario" and
// "Agregar producto"; a wrapping row with the search field, the stock pills, the category pill and
// "Ordenar"; and the table (or the skeleton, or an empty state). Built once; the flow's signals bring it up
// to date in place.
class ProductsWideLayout : public QWidget {
    Q_OBJECT
public:
    ProductsWideLayout(ProductsListFlow* flow, ProductListModel* model,
                       std::shared_ptr<ProductImageCache> cache, QWidget* parent = nullptr);

    VrHeader* header() const { return m_header; }
    QPushButton* inventoryButton() const { return m_inventory; }
    KeyButton* addButton() const { return m_add; }
    QLineEdit* searchField() const { return m_search; }
    // The stock pill with `label` ("Todos", "Inventario bajo", "Agotados").
    VrPill* stockPill(const QString& label) const;
    VrPill* categoryPill() const { return m_categoryPill; }
    VrPill* sortPill() const { return m_sortPill; }
    VrMenu* openedMenu() const { return m_menu; }
    VrTableHeader* tableHeader() const { return m_tableHeader; }
    ProductTable* table() const { return m_table; }
    ProductsContentStack* content() const { return m_content; }

    void refresh();

private:
    QPointer<ProductsListFlow> m_flow;
    VrHeader* m_header;
    QPushButton* m_inventory;
    KeyButton* m_add;
    QLineEdit* m_search;
    QList<VrPill*> m_stockPills;
    VrPill* m_categoryPill;
    VrPill* m_sortPill;
    QPointer<VrMenu> m_menu;
    VrTableHeader* m_tableHeader;
    ProductTable* m_table;
    VrTableCard* m_card;
    ProductsContentStack* m_content;
};

} // namespace verallo
