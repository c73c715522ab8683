#include "features/products/data/product_list_query.h"

#include <algorithm>
#include <numeric>

namespace verallo {

QString productSortLabel(ProductSort sort) {
    switch (sort) {
    case ProductSort::Name:
        return QStringLiteral("Por nombre");
    case ProductSort::PriceAsc:
        return QStringLiteral("Precio: menor a mayor");
    case ProductSort::PriceDesc:
        return QStringLiteral("Precio: mayor a menor");
    }
    return {};
}

QString stockFilterLabel(StockFilter filter) {
    switch (filter) {
    case StockFilter::All:
        return QStringLiteral("Todos");
    case StockFilter::Low:
        return QStringLiteral("Inventario bajo");
    case StockFilter::Out:
        return QStringLiteral("Agotados");
    }
    return {};
}

ProductListIndex::ProductListIndex(QList<Product> products) : m_search(std::move(products)) {
    const QList<Product>& list = m_search.products();
    const int count = int(list.size());
    m_facts.reserve(size_t(count));
    std::vector<QString> nameKeys;
    nameKeys.reserve(size_t(count));
    for (const Product& product : list) {
        const Decimal available = product.availableStock();
        const Stock stock = available <= Decimal(0) ? Stock::Out
                            : product.isLow()       ? Stock::Low
                                                    : Stock::Normal;
        const QString category = product.row().categoryId.value_or(QString());
        m_anyWithoutCategory = m_anyWithoutCategory || !product.row().categoryId;
        m_facts.push_back(Facts{product.row().isActive, stock, category});
        nameKeys.push_back(product.name().toLower());
    }

    m_byName.resize(size_t(count));
    std::iota(m_byName.begin(), m_byName.end(), 0);
    std::sort(m_byName.begin(), m_byName.end(), [&](int a, int b) {
        if (const int byName = nameKeys[size_t(a)].compare(nameKeys[size_t(b)]); byName != 0)
            return byName < 0;
        return list[a].id() < list[b].id();
    });
    // Ties in price keep the name order, so the three orders agree wherever they can.
    std::vector<int> nameRank(static_cast<size_t>(count));
    for (int rank = 0; rank < count; ++rank)
        nameRank[size_t(m_byName[size_t(rank)])] = rank;
    m_byPriceAsc = m_byName;
    std::stable_sort(m_byPriceAsc.begin(), m_byPriceAsc.end(),
                     [&](int a, int b) { return list[a].row().priceCup < list[b].row().priceCup; });
    m_byPriceDesc = m_byName;
    std::stable_sort(m_byPriceDesc.begin(), m_byPriceDesc.end(),
                     [&](int a, int b) { return list[b].row().priceCup < list[a].row().priceCup; });
}

std::vector<int> ProductListIndex::visible(const ProductListQuery& query) const {
    return visibleIn(query.sort == ProductSort::PriceAsc    ? m_byPriceAsc
                     : query.sort == ProductSort::PriceDesc ? m_byPriceDesc
                                                            : m_byName,
                     query);
}

std::vector<int> ProductListIndex::visibleIn(const std::vector<int>& order,
                                             const ProductListQuery& query) const {
    const QString needle = ProductSearch::foldQuery(query.search);
    std::vector<int> shown;
    shown.reserve(order.size());
    for (const int index : order) {
        const Facts& facts = m_facts[size_t(index)];
        if (!facts.active && !query.showDeactivated)
            continue;
        if (query.category && facts.category != *query.category)
            continue;
        if ((query.stock == StockFilter::Low && facts.stock != Stock::Low) ||
            (query.stock == StockFilter::Out && facts.stock != Stock::Out))
            continue;
        if (!m_search.matchesAt(index, needle))
            continue;
        shown.push_back(index);
    }
    return shown;
}

} // namespace verallo
