#pragma once

#include <QHash>
#include <QStackedWidget>

class QLineEdit;
class QPushButton;
class QWidget;

namespace verallo {

class EmptyState;
class KeyButton;
class ProductsListFlow;
class VrMenu;

// The search field of either layout: "Buscar por nombre o código" with a search glyph of `iconSize` in front
// and a clear button. Typing sets the flow's search; a search set elsewhere (the other layout) shows in it.
QLineEdit* makeProductSearchField(ProductsListFlow* flow, int iconSize);

// The text button "Inventario" with its glyph, which goes to the inventory.
QPushButton* makeInventoryButton(ProductsListFlow* flow);

// "Agregar producto": the filled button that opens the form of a new product, the guided tour's step
// "prod.add". Full width below the narrow list (`wide` false); compact, 40 px high, in the desktop header.
KeyButton* makeAddProductButton(ProductsListFlow* flow, bool wide);

// The sort and filter menu, "Ordenar y filtrar": the three orders (the current one marked), then
// "Mostrar desactivados" (marked while on). Opens under `anchor` and deletes itself once closed.
VrMenu* openSortMenu(ProductsListFlow* flow, QWidget* anchor);

// The category menu of the desktop table: "Todas las categorías", each category and, when some product has
// none, "Sin categoría"; the current filter marked. Opens under `anchor`.
VrMenu* openCategoryMenu(ProductsListFlow* flow, QWidget* anchor);

// What the list area shows besides the list itself: the skeleton while the products load and the empty
// states: an empty shop (for admins with "Agregar producto", for sellers without) and a search or filter
// that finds nothing. `list` is the list or table; this stack shows one of them at a time.
class ProductsContentStack : public QStackedWidget {
    Q_OBJECT
public:
    ProductsContentStack(ProductsListFlow* flow, QWidget* list, QWidget* parent = nullptr);

    // Shows what the flow's content asks for; true when it turned to the list from something else.
    bool sync();

    QWidget* skeleton() const { return m_skeleton; }
    QWidget* list() const { return m_list; }
    EmptyState* emptyShopForAdmin() const { return m_emptyAdmin; }
    EmptyState* emptyShopForSeller() const { return m_emptySeller; }
    EmptyState* noMatch() const { return m_noMatch; }
    // The state shown now: one of the above.
    QWidget* shown() const { return m_shown; }

private:
    ProductsListFlow* m_flow;
    QWidget* m_skeleton;
    QWidget* m_list;
    EmptyState* m_emptyAdmin;
    EmptyState* m_emptySeller;
    EmptyState* m_noMatch;
    // The scrolling page that holds each empty state.
    QHash<QWidget*, QWidget*> m_pageOf;
    QWidget* m_shown = nullptr;
};

} // namespace verallo
