#pragma once

#include "app/ui/vr_menu.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QPushButton;

namespace verallo {

class FilterDrawer;
class IconButton;
class KeyButton;
class ProductCardList;
class ProductImageCache;
class ProductListModel;
class ProductsContentStack;
class ProductsListFlow;
class ScreenIntro;

// The products list below 760 px: the bar "Mis productos" with "Inventario" and the sort and filter menu,
// the screen's intro, the search field, the filter panel with its stock and category chips, the cards (or
// the skeleton, or an empty state) and, for admins of a shop with products, "Agregar producto" at the
// bottom. Built once; the flow's signals bring it up to date in place.
class ProductsNarrowLayout : public QWidget {
    Q_OBJECT
public:
    ProductsNarrowLayout(ProductsListFlow* flow, ProductListModel* model,
                         std::shared_ptr<ProductImageCache> cache, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* inventoryButton() const { return m_inventory; }
    IconButton* sortButton() const { return m_sortButton; }
    VrMenu* openedSortMenu() const { return m_sortMenu; }
    ScreenIntro* intro() const { return m_intro; }
    FilterDrawer* filters() const { return m_filters; }
    // The chip with `label` in the filter panel; null when there is none.
    QPushButton* chip(const QString& label) const;
    ProductCardList* cards() const { return m_cards; }
    ProductsContentStack* content() const { return m_content; }
    KeyButton* addButton() const { return m_add; }

    // Brings everything up to date with the flow (also when this layout comes back on screen).
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildCategoryChips();
    void syncChips();

    QPointer<ProductsListFlow> m_flow;
    QWidget* m_title;
    QPushButton* m_inventory;
    IconButton* m_sortButton;
    QPointer<VrMenu> m_sortMenu;
    ScreenIntro* m_intro;
    QLineEdit* m_search;
    FilterDrawer* m_filters;
    QWidget* m_stockChips;
    QWidget* m_categoryChips;
    ProductCardList* m_cards;
    ProductsContentStack* m_content;
    QWidget* m_bottomBar;
    KeyButton* m_add;
    QStringList m_chipCategories;
};

} // namespace verallo
