#pragma once

#include "features/products/data/product.h"

#include <QList>
#include <QString>

#include <vector>

namespace verallo {

// Finds products by what the user types: the folded query (normalizeText, surrounding blanks removed) found
// anywhere in the folded name or in the SKU. The folded texts are made once per product list, so a search
// costs one pass over ready strings.
class ProductSearch {
public:
    explicit ProductSearch(QList<Product> products = {});
    // The same for `products`, taking the folded text of previous.products()[previousAt[i]] for the product
    // at i when its name and SKU are the same (-1: none to take): after a refresh most products are.
    ProductSearch(const ProductSearch& previous, QList<Product> products, const std::vector<int>& previousAt);

    // The matching products in list order; every product for a blank query.
    QList<Product> search(const QString& query) const;
    // The positions of the matching products in the list.
    std::vector<int> matches(const QString& query) const;

    // What the user typed as the folded texts are searched: surrounding blanks removed, then folded.
    static QString foldQuery(const QString& query);
    // Whether the product at `index` holds `needle`, a query already folded; every product for an empty one.
    bool matchesAt(int index, const QString& needle) const {
        return needle.isEmpty() || m_folded[size_t(index)].contains(needle);
    }

    const QList<Product>& products() const { return m_products; }

private:
    static QString fold(const Product& product);

    QList<Product> m_products;
    std::vector<QString> m_folded;
};

} // namespace verallo
