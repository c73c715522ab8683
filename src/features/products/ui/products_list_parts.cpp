/*
 * Builds controls for the products list and the stack that swaps the list for a skeleton or an
 * empty state. The controls read their state from the flow and send the user's choice back through
 * its setters and open calls; nothing here filters or sorts. Their callbacks hold the flow through
 * a QPointer, so a click that outlives it does nothing. The menus are built at each opening from
 * the query of that moment, while the search field lives on and follows queryChanged. The stack
 * turns its page only in sync(), so its owner has to call that after the flow changes.
 */
#include "features/products/ui/products_list_parts.h"

#include "app/theme/app_colors.h"
#include "app/theme/fonts.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/search_field.h"
#include "app/ui/skeleton.h"
#include "app/ui/tour_target.h"
#include "app/ui/vertical_scroll.h"
#include "app/ui/vr_menu.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/products_list_flow.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

namespace verallo {

namespace {

// The accent colour is fixed into the icon when it is made, so the button makes the icon again
// whenever the palette changes.
class InventoryButton : public QPushButton {
public:
    explicit InventoryButton(ProductsListFlow* flow)
        : QPushButton(QStringLiteral("Inventario")), m_flow(flow) {
        setObjectName(QStringLiteral("inventory"));
        setProperty("variant", QStringLiteral("text"));
        setCursor(Qt::PointingHandCursor);
        restyle();
        connect(this, &QPushButton::clicked, this, [this] {
            if (m_flow)
                m_flow->openInventory();
        });
    }

protected:
    // The base class sees every event first. Qt reports a change of the widget's palette and one
    // of the application's as two event types, and either can mean another accent colour.
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            restyle();
    }

private:
    void restyle() { setIcon(glyphIcon(product_icons::inventory, 20, AppColors::accent())); }

    QPointer<ProductsListFlow> m_flow;
};

// Menus are children of the window, out of reach of the style sheets of the widgets they open from.
void popUnder(VrMenu* menu, QWidget* anchor) {
    // Closing the menu destroys it, so callers that keep the returned pointer need a QPointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() takes screen coordinates. The menu's corner goes to the anchor's left edge, 4 px
    // below it: under an anchor 44 px high that is the local point (0, 48).
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

} // namespace

// Ties field and flow both ways: typing calls setSearch(), and queryChanged writes the flow's
// search back into the field.
QLineEdit* makeProductSearchField(ProductsListFlow* flow, int iconSize) {
    QPointer<ProductsListFlow> guarded(flow);
    auto* field =
        new SearchField(QStringLiteral("Buscar por nombre o código"), QStringLiteral("Buscar productos"),
                        iconSize, [guarded](const QString& typed) {
                            if (guarded)
                                guarded->setSearch(typed);
                        });
    // The field is the connection's context, so the connection ends with it. The signal also comes
    // for sort and filter changes, which just show the same search again.
    QObject::connect(flow, &ProductsListFlow::queryChanged, field, [field, guarded] {
        if (guarded)
            field->showText(guarded->query().search);
    });
    return field;
}

QPushButton* makeInventoryButton(ProductsListFlow* flow) {
    // The button has no parent yet; the layout it is added to gives it one.
    return new InventoryButton(flow);
}

KeyButton* makeAddProductButton(ProductsListFlow* flow, bool wide) {
    QPointer<ProductsListFlow> guarded(flow);
    // The two shapes exclude each other: `wide` false expands the button, `wide` true makes it
    // compact.
    auto* button = new KeyButton({.label = QStringLiteral("Agregar producto"),
                                  .onPressed =
                                      [guarded] {
                                          if (guarded)
                                              guarded->openNew();
                                      },
                                  .icon = VrIcons::add,
                                  .variant = KeyVariant::Primary,
                                  .expand = !wide,
                                  .compact = wide});
    button->setObjectName(QStringLiteral("addProduct"));
    if (wide)
        button->setMinimumHeight(40);
    TourTarget::attach(button, QStringLiteral("prod.add"));
    return button;
}

VrMenu* openSortMenu(ProductsListFlow* flow, QWidget* anchor) {
    QPointer<ProductsListFlow> guarded(flow);
    auto* menu = new VrMenu(anchor->window());
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->setAccessibleName(QStringLiteral("Ordenar y filtrar"));
    // The marks are read once, while the menu is built. That is enough because the next opening
    // builds a new menu.
    for (ProductSort sort : {ProductSort::Name, ProductSort::PriceAsc, ProductSort::PriceDesc})
        menu->addCheckEntry(productSortLabel(sort), flow->query().sort == sort, [guarded, sort] {
            if (guarded)
                guarded->setSort(sort);
        });
    menu->addSeparator();
    menu->addCheckEntry(QStringLiteral("Mostrar desactivados"), flow->query().showDeactivated, [guarded] {
        if (guarded)
            guarded->toggleShowDeactivated();
    });
    popUnder(menu, anchor);
    return menu;
}

VrMenu* openCategoryMenu(ProductsListFlow* flow, QWidget* anchor) {
    QPointer<ProductsListFlow> guarded(flow);
    // A reference into the flow's query, used only while the menu is built. The callbacks outlive
    // this function, so they must capture values instead.
    const std::optional<QString>& current = flow->query().category;
    auto* menu = new VrMenu(anchor->window());
    menu->setObjectName(QStringLiteral("categoryMenu"));
    menu->setAccessibleName(QStringLiteral("Categoría"));
    menu->addCheckEntry(QStringLiteral("Todas las categorías"), !current, [guarded] {
        if (guarded)
            guarded->setCategoryFilter(std::nullopt);
    });
    for (const ProductCategory& category : flow->categories()) {
        // Copied so that the callback has its own id, even if the flow replaces its categories
        // while the menu is open.
        const QString id = category.id;
        menu->addCheckEntry(category.name, current && *current == id, [guarded, id] {
            if (guarded)
                guarded->setCategoryFilter(id);
        });
    }
    // An empty id is a filter of its own, not the lack of one: an absent category marks "Todas las
    // categorías", an empty string marks this entry, and "c1" marks the category with that id.
    if (flow->anyWithoutCategory())
        menu->addCheckEntry(QStringLiteral("Sin categoría"), current && current->isEmpty(), [guarded] {
            if (guarded)
                guarded->setCategoryFilter(QString());
        });
    popUnder(menu, anchor);
    return menu;
}

ProductsContentStack::ProductsContentStack(ProductsListFlow* flow, QWidget* list, QWidget* parent)
    : QStackedWidget(parent), m_flow(flow), m_list(list) {
    QPointer<ProductsListFlow> guarded(flow);
    m_skeleton = new SkeletonList(6);
    m_emptyAdmin = new EmptyState(
        product_icons::products, QStringLiteral("Aquí no hay nada todavía.\nArranca con tu primer producto."),
        QStringLiteral("Agregar producto"), [guarded] {
            if (guarded)
                guarded->openNew();
        });
    m_emptySeller = new EmptyState(product_icons::products, QStringLiteral("Todavía no hay productos."));
    m_noMatch = new EmptyState(VrIcons::search,
                               QStringLiteral("No encontré nada con eso.\nProbemos con otra palabra."));
    addWidget(m_skeleton);
    addWidget(m_list);
    // The empty states scroll when the room left under the open filters is short, rather than be drawn
    // over themselves or squeeze the filters.
    for (EmptyState* empty : {m_emptyAdmin, m_emptySeller, m_noMatch}) {
        QScrollArea* scroll = verticalScroll(empty);
        // The page to turn to is the scroll area, not the empty state inside it. The skeleton and
        // the list are pages themselves and stay out of the map.
        m_pageOf.insert(empty, scroll);
        addWidget(scroll);
    }
    // Needs all pages and the map in place. The result is dropped, so a list that is already there
    // at construction does not count as a turn to the list for later callers.
    sync();
}

// Maps the flow's content to one widget and turns to its page. Loading to List gives true, List to
// List false, NoMatch to List true again.
bool ProductsContentStack::sync() {
    QWidget* shown = m_skeleton;
    switch (m_flow->content()) {
    case ProductsListFlow::Content::Loading:
        shown = m_skeleton;
        break;
    case ProductsListFlow::Content::List:
        shown = m_list;
        break;
    case ProductsListFlow::Content::EmptyShop:
        shown = m_flow->isAdmin() ? static_cast<QWidget*>(m_emptyAdmin) : m_emptySeller;
        break;
    case ProductsListFlow::Content::NoMatch:
        shown = m_noMatch;
        break;
    }
    // Has to be worked out before setCurrentWidget(), since afterwards the current page would
    // already be the list and the result would be false each time.
    const bool toList = shown == m_list && currentWidget() != m_list;
    m_shown = shown;
    // Falls back to the widget itself when it has no scrolling page: m_noMatch gives its scroll
    // area, m_list gives m_list.
    setCurrentWidget(m_pageOf.value(shown, shown));
    return toList;
}

} // namespace verallo
