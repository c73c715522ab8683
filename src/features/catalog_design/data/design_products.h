#pragma once

#include "features/catalog_design/data/catalog_theme.h"
#include "features/products/data/product.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

// One product as the live preview draws it.
struct PreviewItem {
    QString name;
    // A whole number and " CUP" ("800 CUP").
    QString priceText;
    std::optional<QString> imageUrl;
    // "new", "sale", "best", or another key (the editor gives "low" for a product about to run out).
    std::optional<QString> tag;
    // Units left; none while the theme does not show stock.
    std::optional<int> stock;

    bool operator==(const PreviewItem& other) const = default;
};

// The products the public catalogue shows: active and shown in the catalogue, in the list's order.
QList<Product> visibleProducts(const QList<Product>& products);

// What the preview shows of the shop's products: the first four of the featured ones that are visible, else
// of all the visible ones; two samples when there is none.
QList<PreviewItem> previewItems(const CatalogTheme& theme, const QList<Product>& visible);

// The categories in the order the catalogue shows them: the stored names that still exist, in their order,
// then the others in code-unit order.
QStringList displayedCategoryOrder(const QStringList& stored, const QStringList& current);

// `items` with the item at `from` moved to the drop position `to`, counted before the item is taken out.
QStringList movedItem(QStringList items, int from, int to);

// The name the editor gives a product id: the visible product's name, or "Producto" for one that is not
// (deleted, deactivated or hidden from the catalogue).
QString productNameOf(const QList<Product>& visible, const QString& id);

// The label of a tag key: "Nuevo", "Oferta", "Más vendido", and "Últimas unidades" for any other.
QString tagText(const QString& key);

} // namespace verallo
