#pragma once

#include "core/money/decimal.h"
#include "features/products/data/product.h"
#include "features/products/data/product_list_query.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace verallo {

// The orders of the new-sale grid, in the order its chips show them.
enum class SaleSort {
    // "fav": favourites first, each group as TopSellers.
    Favourites,
    // "top": sold quantity in the recent sales, largest first; equal quantities by name.
    TopSellers,
    // "az": lower-cased names in UTF-16 order, so accented initials come after "z".
    Alphabetical,
};

// "Favoritos primero", "Más vendidos", "A–Z".
QString saleSortLabel(SaleSort sort);

// The quantity of each product in `sales` (each a list of product id and quantity), added up; a product in no
// sale has no entry.
template <typename Sales> QHash<QString, Decimal> soldCounts(const Sales& sales) {
    QHash<QString, Decimal> counts;
    for (const auto& sale : sales)
        for (const auto& item : sale)
            counts[item.productId] = counts.value(item.productId) + item.quantity;
    return counts;
}

// The products of the new-sale screen prepared for a keystroke: the folded search texts and the three orders
// are worked out when the products, the sold quantities or the favourites change, so typing costs one pass
// over the list in the order of the moment. Products keep the mirror's order (by name) in products().
class SaleCatalogue {
public:
    static constexpr int kQuickTop = 6;
    static constexpr int kQuickCount = 12;

    explicit SaleCatalogue(QList<Product> products = {});
    // The catalogue of `products` with the sold quantities and favourites of `previous`, built from it: only
    // what changed since is worked out again (ProductListIndex).
    SaleCatalogue(const SaleCatalogue& previous, QList<Product> products);

    const QList<Product>& products() const { return m_index.products(); }
    int size() const { return m_index.size(); }

    // The recent sold quantities (soldCounts) and the favourites; each invalidates the orders.
    void setSoldCounts(QHash<QString, Decimal> counts);
    void setFavourites(QStringList favourites);
    const QHash<QString, Decimal>& soldCount() const { return m_sold; }
    bool isFavourite(const QString& id) const { return m_favourites.contains(id); }

    // Positions in products(): the active ones of `category` (any when none) whose folded name or SKU holds
    // the folded `search`, in the order of `sort`.
    std::vector<int> visible(SaleSort sort, const QString& search,
                             const std::optional<QString>& category) const;
    // `shown`, what visible() gave for a search whose folded form lies inside `search`'s (typing on), cut
    // to those that hold `search` too, in the same order: what visible() gives for `search`, from fewer
    // products.
    std::vector<int> narrowed(const std::vector<int>& shown, const QString& search,
                              const std::optional<QString>& category) const;
    // Every position in products() in the order of `sort`, inactive products included.
    const std::vector<int>& order(SaleSort sort) const;

    // At most kQuickTop of the best sellers that are still active, then the other active products in the
    // mirror's order, kQuickCount in all.
    QList<Product> quickProducts() const;

    // The first active product (mirror's order) whose SKU, blanks around it removed and lower-cased, is
    // `code` so treated.
    std::optional<int> exactCode(const QString& code) const;
    // The position of the product `id`; none when it is not in the list.
    std::optional<int> indexOf(const QString& id) const;

private:
    std::vector<int> buildOrder(SaleSort sort) const;

    ProductListIndex m_index;
    QHash<QString, Decimal> m_sold;
    QSet<QString> m_favourites;
    mutable std::array<std::optional<std::vector<int>>, 3> m_orders;
    // Made at the first code looked up: a refresh changes the list far more often than a code is typed.
    mutable std::optional<QHash<QString, int>> m_byCode;
};

} // namespace verallo
