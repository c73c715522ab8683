#pragma once

#include "core/state/state.h"
#include "features/products/data/product.h"
#include "features/products/data/product_list_query.h"
#include "features/products/data/product_repository.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

// Where the products list leads.
struct ProductsNavigation {
    // Opens a page above the list ("/productos/nuevo", "/productos/<id>").
    std::function<void(const QString& location)> push;
    // Replaces the location ("/inventario").
    std::function<void(const QString& location)> go;
};

// The state of the products list screen and everything it shows, for both of its layouts: what the user
// asked (search, order, filters), what the providers hold (products, categories, foreign prices, role, basic
// mode) and the visible list made of both. Provider changes recompute the list and keep the state.
class ProductsListFlow : public QObject {
    Q_OBJECT
public:
    // What the list area shows.
    enum class Content { Loading, List, EmptyShop, NoMatch };

    // Without `navigation` the flow leads through the application's router.
    explicit ProductsListFlow(ProviderContainer& container, ProductsNavigation navigation = {},
                              QObject* parent = nullptr);
    ~ProductsListFlow() override;

    ProviderContainer& container() const { return m_container; }

    // --- what the user asked
    const ProductListQuery& query() const { return m_query; }
    void setSearch(const QString& text);
    void setSort(ProductSort sort);
    void toggleShowDeactivated();
    // Absent: every category; empty: products without one; otherwise a category id.
    void setCategoryFilter(std::optional<QString> category);
    void setStockFilter(StockFilter filter);
    // The filter panel's clear action: every category and every stock state; search and order stay.
    void clearFilters();

    // --- what the providers hold
    bool isAdmin() const { return m_admin; }
    bool isBasicMode() const { return m_basicMode; }
    // Whether the product list has a value yet.
    bool isLoaded() const { return m_loaded; }
    // Products of the business, deactivated ones included.
    int productCount() const { return m_index->size(); }
    const QList<ProductCategory>& categories() const { return m_categories; }
    bool anyWithoutCategory() const { return m_index->anyWithoutCategory(); }
    // The name of the category `id`; none without an id or for an id not among the categories.
    std::optional<QString> categoryName(const std::optional<QString>& id) const;
    // "USD 2,50" for a product with a price in another currency than CUP (admins only); none otherwise.
    std::optional<QString> foreignPriceLabel(const QString& productId) const;

    // --- the visible list
    int visibleCount() const { return int(m_visible.size()); }
    const Product& visibleProduct(int row) const;
    // The row of the product `id` in the visible list; -1 when it is not shown.
    int rowOf(const QString& id) const;
    Content content() const;

    // --- texts and marks
    // The filter panel's summary while folded: the category, then the stock filter.
    QStringList activeLabels() const;
    // The category pill and its menu: "Todas las categorías", "Sin categoría" or the category's name.
    QString categoryPillLabel() const;
    bool isCategoryPillSelected() const { return m_query.category.has_value(); }
    bool isSortPillSelected() const;
    // "1 producto", "12 productos": the visible count.
    QString countSubtitle() const;

    // --- where it leads
    void openNew();
    void openProduct(const QString& id);
    void openInventory();

signals:
    // The search, order or filters changed.
    void queryChanged();
    // The visible list was computed again.
    void listChanged();
    // The role, basic mode, categories or foreign prices changed.
    void contextChanged();

private:
    void readProducts();
    void readContext();
    void recompute();
    void follow(bool admin);

    ProviderContainer& m_container;
    ProductsNavigation m_navigation;
    ProductListQuery m_query;
    std::shared_ptr<const ProductListIndex> m_index;
    std::vector<int> m_visible;
    mutable QHash<QString, int> m_rowById;
    mutable bool m_rowsIndexed = false;
    bool m_loaded = false;
    bool m_admin = false;
    bool m_basicMode = false;
    QList<ProductCategory> m_categories;
    QHash<QString, QString> m_categoryNames;
    std::map<QString, ProductFx> m_fx;
    std::vector<ProviderSubscription> m_subscriptions;
    ProviderSubscription m_fxSubscription;
};

} // namespace verallo
