#pragma once

#include "features/products/data/product.h"
#include "features/products/data/product_search.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The order of a product list.
enum class ProductSort { Name, PriceAsc, PriceDesc };
// The stock condition a listed product must meet.
enum class StockFilter { All, Low, Out };

// "Por nombre", "Precio: menor a mayor", "Precio: mayor a menor".
QString productSortLabel(ProductSort sort);
// "Todos", "Inventario bajo", "Agotados".
QString stockFilterLabel(StockFilter filter);

// What the user asked of the product list: the search as typed (untrimmed), the order, whether deactivated
// products show, the category (absent: all; empty: only products without one; else a category id) and the
// stock condition.
struct ProductListQuery {
    QString search;
    ProductSort sort = ProductSort::Name;
    bool showDeactivated = false;
    std::optional<QString> category;
    StockFilter stock = StockFilter::All;

    bool operator==(const ProductListQuery& other) const = default;
};

// A product list prepared for being filtered and sorted on every keystroke: the folded search texts, the
// three orders and each product's stock state are worked out once, so a query costs one pass over the
// list in the order it asks for.
class ProductListIndex {
public:
    explicit ProductListIndex(QList<Product> products = {});
    // The index of `products` equal to the one the constructor above makes, built from `previous` (the same
    // shop a moment before): only the products that are new or changed are folded and placed in the orders
    // again. A refresh changes a few products of thousands; building all again froze the screens for it.
    ProductListIndex(const ProductListIndex& previous, QList<Product> products);

    const QList<Product>& products() const { return m_search.products(); }
    int size() const { return int(m_facts.size()); }
    // Whether some product, deactivated ones included, has no category.
    bool anyWithoutCategory() const { return m_anyWithoutCategory; }

    // The positions in products() of those that pass `query`, in its order. Names sort by their lower-cased
    // code units (accented initials after "z"); prices by their decimal value; equal keys by name, then id.
    std::vector<int> visible(const ProductListQuery& query) const;
    // The same filter walking `order`, positions in products() of an order of the caller's own; the query's
    // sort is not used.
    std::vector<int> visibleIn(const std::vector<int>& order, const ProductListQuery& query) const;
    // Every position in products() by lower-cased name, then id.
    const std::vector<int>& byName() const { return m_byName; }
    // The position in products() of the product `id`; none when it is not in the list.
    std::optional<int> indexOf(const QString& id) const;

private:
    enum class Stock : quint8 { Normal, Low, Out };
    struct Facts {
        bool active;
        Stock stock;
        bool categorised;
        QString category;
    };

    static Facts factsOf(const Product& product);
    void buildOrders();
    bool nameBefore(int a, int b) const;

    ProductSearch m_search;
    std::vector<Facts> m_facts;
    // Lower-cased names, by position: the name order's key.
    std::vector<QString> m_nameKeys;
    QHash<QString, int> m_byId;
    std::vector<int> m_byName;
    std::vector<int> m_byPriceAsc;
    std::vector<int> m_byPriceDesc;
    bool m_anyWithoutCategory = false;
};

} // namespace verallo
