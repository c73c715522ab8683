#include "features/sales/data/sale_catalogue.h"

#include <algorithm>

namespace verallo {

QString saleSortLabel(SaleSort sort) {
    switch (sort) {
    case SaleSort::Favourites:
        return QStringLiteral("Favoritos primero");
    case SaleSort::TopSellers:
        return QStringLiteral("Más vendidos");
    case SaleSort::Alphabetical:
        return QStringLiteral("A–Z");
    }
    return {};
}

SaleCatalogue::SaleCatalogue(QList<Product> products) : m_index(std::move(products)) {
    const QList<Product>& list = m_index.products();
    m_byId.reserve(list.size());
    for (int i = 0; i < list.size(); ++i) {
        const Product& product = list[i];
        m_byId.insert(product.id(), i);
        if (!product.row().isActive || !product.row().sku)
            continue;
        const QString code = product.row().sku->trimmed().toLower();
        if (!code.isEmpty() && !m_byCode.contains(code))
            m_byCode.insert(code, i);
    }
}

void SaleCatalogue::setSoldCounts(QHash<QString, Decimal> counts) {
    m_sold = std::move(counts);
    m_orders = {};
}

void SaleCatalogue::setFavourites(QStringList favourites) {
    m_favourites = QSet<QString>(favourites.begin(), favourites.end());
    m_orders[size_t(SaleSort::Favourites)].reset();
}

std::vector<int> SaleCatalogue::visible(SaleSort sort, const QString& search,
                                        const std::optional<QString>& category) const {
    ProductListQuery query;
    query.search = search;
    query.category = category;
    return m_index.visibleIn(order(sort), query);
}

std::vector<int> SaleCatalogue::narrowed(const std::vector<int>& shown, const QString& search,
                                         const std::optional<QString>& category) const {
    ProductListQuery query;
    query.search = search;
    query.category = category;
    return m_index.visibleIn(shown, query);
}

const std::vector<int>& SaleCatalogue::order(SaleSort sort) const {
    std::optional<std::vector<int>>& kept = m_orders[size_t(sort)];
    if (!kept)
        kept = buildOrder(sort);
    return *kept;
}

std::vector<int> SaleCatalogue::buildOrder(SaleSort sort) const {
    const std::vector<int>& byName = m_index.byName();
    if (sort == SaleSort::Alphabetical)
        return byName;
    if (sort == SaleSort::Favourites) {
        std::vector<int> favouritesFirst = order(SaleSort::TopSellers);
        const QList<Product>& list = products();
        std::stable_partition(favouritesFirst.begin(), favouritesFirst.end(),
                              [&](int index) { return m_favourites.contains(list[index].id()); });
        return favouritesFirst;
    }
    // Only the few products sold lately need comparing: the rest keep the name order, as quantity 0.
    const QList<Product>& list = products();
    std::vector<int> sold, none, below;
    for (const int index : byName) {
        const auto entry = m_sold.constFind(list[index].id());
        if (entry == m_sold.constEnd() || entry->isZero())
            none.push_back(index);
        else
            (entry->isNegative() ? below : sold).push_back(index);
    }
    const auto larger = [&](int a, int b) { return m_sold.value(list[b].id()) < m_sold.value(list[a].id()); };
    std::stable_sort(sold.begin(), sold.end(), larger);
    std::stable_sort(below.begin(), below.end(), larger);
    sold.insert(sold.end(), none.begin(), none.end());
    sold.insert(sold.end(), below.begin(), below.end());
    return sold;
}

QList<Product> SaleCatalogue::quickProducts() const {
    const QList<Product>& list = products();
    std::vector<int> top;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].row().isActive && m_sold.contains(list[i].id()))
            top.push_back(i);
    std::stable_sort(top.begin(), top.end(),
                     [&](int a, int b) { return m_sold.value(list[b].id()) < m_sold.value(list[a].id()); });
    if (top.size() > size_t(kQuickTop))
        top.resize(size_t(kQuickTop));
    QList<Product> quick;
    QSet<int> taken;
    for (const int index : top) {
        quick.append(list[index]);
        taken.insert(index);
    }
    for (int i = 0; i < list.size() && quick.size() < kQuickCount; ++i)
        if (list[i].row().isActive && !taken.contains(i))
            quick.append(list[i]);
    return quick;
}

std::optional<int> SaleCatalogue::exactCode(const QString& code) const {
    const auto found = m_byCode.constFind(code.trimmed().toLower());
    if (found == m_byCode.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<int> SaleCatalogue::indexOf(const QString& id) const {
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace verallo
