/*
 * Finds the products whose name or SKU contains a typed query. Both constructors put one folded
 * text per product in m_folded, at the product's own index in m_products, and the lookups rely on
 * that pairing. Queries go through the same normalizeText as the stored texts, so both sides
 * compare alike.
 */
#include "features/products/data/product_search.h"

#include "core/text/normalize.h"

namespace verallo {

ProductSearch::ProductSearch(QList<Product> products) : m_products(std::move(products)) {
    // Sized from the member, as the parameter has already been moved from.
    m_folded.reserve(m_products.size());
    for (const Product& product : m_products)
        m_folded.push_back(fold(product));
}

ProductSearch::ProductSearch(const ProductSearch& previous, QList<Product> products,
                             const std::vector<int>& previousAt)
    : m_products(std::move(products)) {
    m_folded.reserve(m_products.size());
    for (qsizetype i = 0; i < m_products.size(); ++i) {
        const Product& product = m_products[i];
        // Positions missing from a shorter previousAt count as -1 and are folded afresh; the
        // others must lie inside the previous list.
        const int before = i < qsizetype(previousAt.size()) ? previousAt[size_t(i)] : -1;
        if (before >= 0) {
            const Product& was = previous.m_products[before];
            if (was.sharesDataWith(product) ||
                (was.name() == product.name() && was.row().sku == product.row().sku)) {
                m_folded.push_back(previous.m_folded[size_t(before)]);
                continue;
            }
        }
        m_folded.push_back(fold(product));
    }
}

QString ProductSearch::fold(const Product& product) {
    QString folded = normalizeText(product.name());
    // A separator no typed query holds keeps a name's end and the SKU's start from matching together.
    if (product.row().sku)
        folded += QChar(0x1F) + normalizeText(*product.row().sku);
    return folded;
}

QString ProductSearch::foldQuery(const QString& query) {
    return normalizeText(query.trimmed());
}

std::vector<int> ProductSearch::matches(const QString& query) const {
    // Folded once for the whole pass; a blank query leaves an empty needle, which matches every
    // index.
    const QString needle = foldQuery(query);
    std::vector<int> found;
    for (int i = 0; i < int(m_folded.size()); ++i)
        if (matchesAt(i, needle))
            found.push_back(i);
    return found;
}

QList<Product> ProductSearch::search(const QString& query) const {
    QList<Product> found;
    for (int index : matches(query))
        found.append(m_products[index]);
    return found;
}

} // namespace verallo
