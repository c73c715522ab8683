/*
 * Works out what the new-sale grid shows and in which order, the quick products, and the product
 * behind a typed code. Results are mostly positions in products(), so they hold only for the
 * catalogue that gave them. The orders and the code table are built on first use inside const
 * methods and kept; the setters drop the orders they affect, and a new product list means a new
 * catalogue. Those caches have no lock, so one catalogue must not be used from several threads at
 * once.
 */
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

SaleCatalogue::SaleCatalogue(QList<Product> products) : m_index(std::move(products)) {}

// The kept orders and the code table are deliberately not taken over: they hold positions in the
// previous list.
SaleCatalogue::SaleCatalogue(const SaleCatalogue& previous, QList<Product> products)
    : m_index(previous.m_index, std::move(products)), m_sold(previous.m_sold),
      m_favourites(previous.m_favourites) {}

void SaleCatalogue::setSoldCounts(QHash<QString, Decimal> counts) {
    m_sold = std::move(counts);
    // Favourites goes as well because it is built on TopSellers. The code table stays, as it
    // depends on the products alone.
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

// `shown` must come from this same catalogue: after a refresh its positions may point at other
// products.
std::vector<int> SaleCatalogue::narrowed(const std::vector<int>& shown, const QString& search,
                                         const std::optional<QString>& category) const {
    ProductListQuery query;
    query.search = search;
    query.category = category;
    return m_index.visibleIn(shown, query);
}

// The reference lasts until a setter drops that order, so copy it to keep it longer. Building
// Favourites calls this again for TopSellers, which fills another slot of the array and leaves
// `kept` valid.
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
    // Marked by position from the few ids named, so the walks below look nothing up.
    if (sort == SaleSort::Favourites) {
        std::vector<char> favourite(byName.size(), 0);
        for (const QString& id : m_favourites)
            if (const std::optional<int> at = indexOf(id))
                favourite[size_t(*at)] = 1;
        // A copy, so the kept TopSellers order is not disturbed. With top sellers 4, 1, 3, 0 and
        // favourites 1 and 3, the stable partition gives 1, 3, 4, 0.
        std::vector<int> favouritesFirst = order(SaleSort::TopSellers);
        std::stable_partition(favouritesFirst.begin(), favouritesFirst.end(),
                              [&](int index) { return favourite[size_t(index)] != 0; });
        return favouritesFirst;
    }
    // Only the few products sold lately need comparing: the rest keep the name order, as quantity 0.
    std::vector<const Decimal*> soldAt(byName.size(), nullptr);
    for (auto entry = m_sold.cbegin(); entry != m_sold.cend(); ++entry)
        if (const std::optional<int> at = indexOf(entry.key()); at && !entry->isZero())
            soldAt[size_t(*at)] = &entry.value();
    // Negative totals go behind the unsold products: quantities A 0, B 5, C −2, D 8 give D, B, A,
    // C. Each group is filled in name order, which the stable sorts keep for equal quantities.
    std::vector<int> sold, none, below;
    for (const int index : byName) {
        const Decimal* quantity = soldAt[size_t(index)];
        if (!quantity)
            none.push_back(index);
        else
            (quantity->isNegative() ? below : sold).push_back(index);
    }
    const auto larger = [&](int a, int b) { return *soldAt[size_t(b)] < *soldAt[size_t(a)]; };
    std::stable_sort(sold.begin(), sold.end(), larger);
    std::stable_sort(below.begin(), below.end(), larger);
    sold.insert(sold.end(), none.begin(), none.end());
    sold.insert(sold.end(), below.begin(), below.end());
    return sold;
}

QList<Product> SaleCatalogue::quickProducts() const {
    const QList<Product>& list = products();
    // The sold ones, found by id: the list is walked only for the first few that were not sold.
    std::vector<int> top;
    for (auto entry = m_sold.cbegin(); entry != m_sold.cend(); ++entry)
        if (const std::optional<int> at = indexOf(entry.key()); at && list[*at].row().isActive)
            top.push_back(*at);
    // The hash is walked in no fixed order; sorting by position first makes equal quantities come
    // out in the mirror's order after the stable sort.
    std::sort(top.begin(), top.end());
    std::stable_sort(top.begin(), top.end(),
                     [&](int a, int b) { return m_sold.value(list[b].id()) < m_sold.value(list[a].id()); });
    if (top.size() > size_t(kQuickTop))
        top.resize(size_t(kQuickTop));
    QList<Product> quick;
    for (const int index : top)
        quick.append(list[index]);
    // Only those kept in `top` are skipped. With 2 sold products 10 others follow; with 9 sold,
    // the 3 cut off can still come in at their place in the list.
    for (int i = 0; i < list.size() && quick.size() < kQuickCount; ++i)
        if (list[i].row().isActive && std::find(top.begin(), top.end(), i) == top.end())
            quick.append(list[i]);
    return quick;
}

std::optional<int> SaleCatalogue::exactCode(const QString& code) const {
    if (!m_byCode) {
        QHash<QString, int> byCode;
        const QList<Product>& list = products();
        for (int i = 0; i < list.size(); ++i) {
            const Product& product = list[i];
            if (!product.row().isActive || !product.row().sku)
                continue;
            const QString key = product.row().sku->trimmed().toLower();
            // The first product with a code wins. Blank SKUs are not entered, so a blank code
            // finds nothing.
            if (!key.isEmpty() && !byCode.contains(key))
                byCode.insert(key, i);
        }
        m_byCode = std::move(byCode);
    }
    const auto found = m_byCode->constFind(code.trimmed().toLower());
    if (found == m_byCode->constEnd())
        return std::nullopt;
    return *found;
}

std::optional<int> SaleCatalogue::indexOf(const QString& id) const {
    return m_index.indexOf(id);
}

} // namespace verallo
