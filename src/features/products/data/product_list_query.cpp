#include "features/products/data/product_list_query.h"

#include <QSet>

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

namespace {

// Each product of a new list beside the same product (by id) in the list before it.
struct Pairing {
    // By new position: the previous position, or -1 for a product the previous list did not have.
    std::vector<int> previousAt;
    // By previous position: the new position, or -1 for a product that is gone.
    std::vector<int> nowAt;
    // Every product at the position it had.
    bool samePlaces = true;
    // Every id once in each list; else the positions of the ids are not the caller's to reuse.
    bool unique = true;
};

// `order` without the products that leave it (keptAt -1) and with `placed` put in, both in the order `before`
// gives: the kept ones keep their order among themselves, so one merge is enough.
template <typename Before>
std::vector<int> merged(const std::vector<int>& order, const std::vector<int>& keptAt,
                        std::vector<int> placed, Before before) {
    std::vector<int> kept;
    kept.reserve(order.size());
    for (const int previous : order)
        if (const int now = keptAt[size_t(previous)]; now >= 0)
            kept.push_back(now);
    if (placed.empty())
        return kept;
    std::sort(placed.begin(), placed.end(), before);
    // Each placed one is looked for in the kept run rather than met by walking it: a refresh places a few
    // among thousands, and comparing names all along the run cost more than the rest of the rebuild.
    std::vector<int> result;
    result.reserve(kept.size() + placed.size());
    auto from = kept.cbegin();
    for (const int index : placed) {
        const auto at = std::upper_bound(from, kept.cend(), index, before);
        result.insert(result.end(), from, at);
        result.push_back(index);
        from = at;
    }
    result.insert(result.end(), from, kept.cend());
    return result;
}

} // namespace

ProductListIndex::ProductListIndex(QList<Product> products) : m_search(std::move(products)) {
    const QList<Product>& list = m_search.products();
    const int count = int(list.size());
    m_facts.reserve(size_t(count));
    m_nameKeys.reserve(size_t(count));
    m_byId.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Product& product = list[i];
        m_anyWithoutCategory = m_anyWithoutCategory || !product.row().categoryId;
        m_facts.push_back(factsOf(product));
        m_nameKeys.push_back(product.name().toLower());
        m_byId.insert(product.id(), i);
    }
    buildOrders();
}

ProductListIndex::ProductListIndex(const ProductListIndex& previous, QList<Product> products) {
    const QList<Product>& before = previous.products();
    // Nothing to take from (the first list a screen gets): the plain build is the cheaper one.
    if (before.isEmpty()) {
        *this = ProductListIndex(std::move(products));
        return;
    }
    Pairing pairing;
    pairing.previousAt.assign(size_t(products.size()), -1);
    pairing.nowAt.assign(size_t(before.size()), -1);
    pairing.samePlaces = products.size() == before.size();
    pairing.unique = previous.m_byId.size() == before.size();
    QSet<QString> added;
    for (int i = 0; i < products.size() && pairing.unique; ++i) {
        // Most refreshes move nobody and change few: the same place is looked at before the table, and the
        // very product found there needs no id read (in a shop of thousands each read is a cache miss).
        const bool samePlace = i < before.size() &&
                               (before[i].sharesDataWith(products[i]) || before[i].id() == products[i].id());
        const int at = samePlace ? i : previous.indexOf(products[i].id()).value_or(-1);
        pairing.samePlaces = pairing.samePlaces && at == i;
        if (at < 0) {
            const QString& id = products[i].id();
            pairing.unique = !added.contains(id);
            added.insert(id);
        } else if (pairing.nowAt[size_t(at)] >= 0) {
            pairing.unique = false;
        } else {
            pairing.previousAt[size_t(i)] = at;
            pairing.nowAt[size_t(at)] = i;
        }
    }
    if (!pairing.unique) {
        *this = ProductListIndex(std::move(products));
        return;
    }

    m_search = ProductSearch(previous.m_search, std::move(products), pairing.previousAt);
    const QList<Product>& list = m_search.products();
    const int count = int(list.size());
    m_facts.reserve(size_t(count));
    m_nameKeys.reserve(size_t(count));
    // By previous position: the new one of a product whose name and price, and so its place in every
    // order, are as they were.
    std::vector<int> keptAt(size_t(before.size()), -1);
    std::vector<int> placed;
    for (int i = 0; i < count; ++i) {
        const Product& product = list[i];
        const int at = pairing.previousAt[size_t(i)];
        const Product* was = at >= 0 ? &before[at] : nullptr;
        // Most products are the very ones of the list before: nothing of theirs needs comparing.
        const bool unchanged = was && was->sharesDataWith(product);
        const bool sameFacts = unchanged || (was && was->row().isActive == product.row().isActive &&
                                             was->row().categoryId == product.row().categoryId &&
                                             was->row().stockQuantity == product.row().stockQuantity &&
                                             was->row().minStock == product.row().minStock &&
                                             was->pending() == product.pending());
        m_facts.push_back(sameFacts ? previous.m_facts[size_t(at)] : factsOf(product));
        m_anyWithoutCategory = m_anyWithoutCategory || !m_facts.back().categorised;
        const bool sameName = unchanged || (was && was->name() == product.name());
        m_nameKeys.push_back(sameName ? previous.m_nameKeys[size_t(at)] : product.name().toLower());
        if (unchanged || (sameName && was->row().priceCup == product.row().priceCup))
            keptAt[size_t(at)] = i;
        else
            placed.push_back(i);
    }

    m_byId = previous.m_byId;
    if (!pairing.samePlaces) {
        for (auto entry = m_byId.begin(); entry != m_byId.end();) {
            if (const int now = pairing.nowAt[size_t(entry.value())]; now >= 0) {
                entry.value() = now;
                ++entry;
            } else {
                entry = m_byId.erase(entry);
            }
        }
        for (int i = 0; i < count; ++i)
            if (pairing.previousAt[size_t(i)] < 0)
                m_byId.insert(list[i].id(), i);
    }

    const auto byName = [this](int a, int b) { return nameBefore(a, b); };
    const auto cheaper = [&list, byName](int a, int b) {
        const Decimal& first = list[a].row().priceCup;
        const Decimal& second = list[b].row().priceCup;
        return first != second ? first < second : byName(a, b);
    };
    const auto dearer = [&list, byName](int a, int b) {
        const Decimal& first = list[a].row().priceCup;
        const Decimal& second = list[b].row().priceCup;
        return first != second ? second < first : byName(a, b);
    };
    m_byName = merged(previous.m_byName, keptAt, placed, byName);
    m_byPriceAsc = merged(previous.m_byPriceAsc, keptAt, placed, cheaper);
    m_byPriceDesc = merged(previous.m_byPriceDesc, keptAt, std::move(placed), dearer);
}

ProductListIndex::Facts ProductListIndex::factsOf(const Product& product) {
    const Decimal available = product.availableStock();
    const Stock stock = available <= Decimal(0) ? Stock::Out : product.isLow() ? Stock::Low : Stock::Normal;
    return Facts{product.row().isActive, stock, product.row().categoryId.has_value(),
                 product.row().categoryId.value_or(QString())};
}

bool ProductListIndex::nameBefore(int a, int b) const {
    if (const int byName = m_nameKeys[size_t(a)].compare(m_nameKeys[size_t(b)]); byName != 0)
        return byName < 0;
    return products()[a].id() < products()[b].id();
}

void ProductListIndex::buildOrders() {
    const QList<Product>& list = products();
    const int count = int(list.size());
    m_byName.resize(size_t(count));
    std::iota(m_byName.begin(), m_byName.end(), 0);
    std::sort(m_byName.begin(), m_byName.end(), [this](int a, int b) { return nameBefore(a, b); });
    // Ties in price keep the name order, so the three orders agree wherever they can.
    m_byPriceAsc = m_byName;
    std::stable_sort(m_byPriceAsc.begin(), m_byPriceAsc.end(),
                     [&](int a, int b) { return list[a].row().priceCup < list[b].row().priceCup; });
    m_byPriceDesc = m_byName;
    std::stable_sort(m_byPriceDesc.begin(), m_byPriceDesc.end(),
                     [&](int a, int b) { return list[b].row().priceCup < list[a].row().priceCup; });
}

std::optional<int> ProductListIndex::indexOf(const QString& id) const {
    const auto found = m_byId.constFind(id);
    if (found == m_byId.constEnd())
        return std::nullopt;
    return *found;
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
