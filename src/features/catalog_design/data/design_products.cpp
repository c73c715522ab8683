/*
 * Turns the shop's products and the theme under edit into what the design editor draws: the
 * visible products, the preview items, the category order and the texts for names and tags. The
 * functions keep no state and hand back new values. The result of visibleProducts is meant to be
 * the `visible` list that previewItems and productNameOf take, so a hidden product drops out of
 * the preview and loses its name in the editor.
 */
#include "features/catalog_design/data/design_products.h"

#include <QHash>

#include <algorithm>

namespace verallo {

namespace {

constexpr int kPreviewCount = 4;

// A product about to run out gets the label "low" unless the shop labelled it itself.
bool runningOut(const Decimal& available) {
    // Both ends count: 1 and 3 are running out, 0 and 4 are not.
    return available >= Decimal(1) && available <= Decimal(3);
}

} // namespace

QList<Product> visibleProducts(const QList<Product>& products) {
    QList<Product> visible;
    for (const Product& product : products)
        if (product.row().isActive && product.row().showInCatalog)
            visible.append(product);
    return visible;
}

QList<PreviewItem> previewItems(const CatalogTheme& theme, const QList<Product>& visible) {
    // The pointers lead into `visible`, which must stay unchanged until the items are built.
    QHash<QString, const Product*> byId;
    for (const Product& product : visible)
        byId.insert(product.id(), &product);
    QList<const Product*> candidates;
    // Theme order is kept, and an id without a visible product is skipped.
    for (const QString& id : theme.featured)
        if (const Product* product = byId.value(id))
            candidates.append(product);
    // The fallback needs an empty list: a single visible featured product gives a preview of one
    // item, not filled up to four.
    if (candidates.isEmpty())
        for (const Product& product : visible)
            candidates.append(&product);
    if (candidates.isEmpty())
        return {PreviewItem{QStringLiteral("Producto de ejemplo"), QStringLiteral("1 500 CUP"), std::nullopt,
                            QStringLiteral("new"), std::nullopt},
                PreviewItem{QStringLiteral("Otro producto"), QStringLiteral("800 CUP"), std::nullopt,
                            std::nullopt, std::nullopt}};
    QList<PreviewItem> items;
    for (const Product* product : candidates.mid(0, kPreviewCount)) {
        const Decimal available = product->availableStock();
        PreviewItem item;
        item.name = product->name();
        item.priceText = product->row().priceCup.round().toFixed(0) + QStringLiteral(" CUP");
        item.imageUrl = product->row().imageUrl;
        // A tag stored for the product wins, even with two units left.
        if (const std::optional<QString> tag = entryValue(theme.productTags, product->id()))
            item.tag = tag;
        else if (runningOut(available))
            item.tag = QStringLiteral("low");
        if (theme.showStock == true) {
            // Whole units left: none below nothing (stock sold ahead of a count), and a count past what an
            // int holds is not one anybody reads.
            const Decimal whole = std::clamp(available.floor(), Decimal(0), Decimal(1'000'000'000));
            // After the clamp the number fits an int: 2.7 gives 2 and -3 gives 0.
            item.stock = whole.toFixed(0).toInt();
        }
        items.append(item);
    }
    return items;
}

// Stored [B, X, B] with current [a, C, B] gives [B, C, a]: X is gone and the repeat is dropped.
QStringList displayedCategoryOrder(const QStringList& stored, const QStringList& current) {
    QStringList shown;
    for (const QString& name : stored)
        if (current.contains(name) && !shown.contains(name))
            shown.append(name);
    QStringList rest;
    for (const QString& name : current)
        if (!shown.contains(name) && !rest.contains(name))
            rest.append(name);
    // Plain code-unit order: upper case before lower case, accented letters after z.
    std::sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return shown + rest;
}

QStringList movedItem(QStringList items, int from, int to) {
    if (from < 0 || from >= items.size())
        return items;
    const QString item = items.takeAt(from);
    // Taking the item out shifts the later ones by one. In [A, B, C], moving 0 to 2 gives [B, A,
    // C], and 0 to 3 gives [B, C, A].
    const int at = std::clamp(from < to ? to - 1 : to, 0, int(items.size()));
    items.insert(at, item);
    return items;
}

QString productNameOf(const QList<Product>& visible, const QString& id) {
    for (const Product& product : visible)
        if (product.id() == id)
            return product.name();
    return QStringLiteral("Producto");
}

QString tagText(const QString& key) {
    if (key == QLatin1String("new"))
        return QStringLiteral("Nuevo");
    if (key == QLatin1String("sale"))
        return QStringLiteral("Oferta");
    if (key == QLatin1String("best"))
        return QStringLiteral("Más vendido");
    return QStringLiteral("Últimas unidades");
}

} // namespace verallo
