#include "features/products/ui/products_list_parts.h"

#include "app/theme/fonts.h"
#include "app/ui/empty_state.h"
#include "app/ui/key_button.h"
#include "app/ui/skeleton.h"
#include "app/ui/vr_menu.h"
#include "features/products/ui/product_icons.h"
#include "features/products/ui/products_list_flow.h"

#include <QPointer>

namespace verallo {

namespace {

void popUnder(VrMenu* menu, QWidget* anchor) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

} // namespace

VrMenu* openSortMenu(ProductsListFlow* flow, QWidget* anchor) {
    QPointer<ProductsListFlow> guarded(flow);
    auto* menu = new VrMenu(anchor);
    menu->setObjectName(QStringLiteral("sortMenu"));
    menu->setAccessibleName(QStringLiteral("Ordenar y filtrar"));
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
    const std::optional<QString>& current = flow->query().category;
    auto* menu = new VrMenu(anchor);
    menu->setObjectName(QStringLiteral("categoryMenu"));
    menu->setAccessibleName(QStringLiteral("Categoría"));
    menu->addCheckEntry(QStringLiteral("Todas las categorías"), !current, [guarded] {
        if (guarded)
            guarded->setCategoryFilter(std::nullopt);
    });
    for (const ProductCategory& category : flow->categories()) {
        const QString id = category.id;
        menu->addCheckEntry(category.name, current && *current == id, [guarded, id] {
            if (guarded)
                guarded->setCategoryFilter(id);
        });
    }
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
    for (QWidget* page : {m_skeleton, m_list, static_cast<QWidget*>(m_emptyAdmin),
                          static_cast<QWidget*>(m_emptySeller), static_cast<QWidget*>(m_noMatch)})
        addWidget(page);
    sync();
}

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
    const bool toList = shown == m_list && currentWidget() != m_list;
    setCurrentWidget(shown);
    return toList;
}

} // namespace verallo
