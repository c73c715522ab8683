#include "features/products/ui/products_list_flow.h"

#include "app/router/app_routes.h"
#include "core/async/shared_future.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/accessibility/data/accessibility.h"
#include "features/products/data/products_providers.h"

namespace verallo {

namespace {

ProductsNavigation routerNavigation(ProviderContainer& container) {
    ProviderContainer* scope = &container;
    return {[scope](const QString& location) {
                SharedFuture<std::optional<QVariant>>::start(scope->read(routerProvider)->push(location));
            },
            [scope](const QString& location) { scope->read(routerProvider)->go(location); }};
}

} // namespace

ProductsListFlow::ProductsListFlow(ProviderContainer& container, ProductsNavigation navigation,
                                   QObject* parent)
    : QObject(parent), m_container(container),
      m_navigation(navigation.push ? std::move(navigation) : routerNavigation(container)),
      m_index(std::make_shared<ProductListIndex>()) {
    m_subscriptions.push_back(m_container.listen(productsProvider, [this](const auto&) { readProducts(); }));
    m_subscriptions.push_back(m_container.listen(membershipProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(m_container.listen(categoriesProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(
        m_container.listen(isBasicModeProvider, [this](const auto&) { readContext(); }));
    readContext();
    readProducts();
}

ProductsListFlow::~ProductsListFlow() = default;

void ProductsListFlow::readProducts() {
    const AsyncValue<QList<Product>> products = m_container.read(productsProvider);
    m_loaded = products.hasValue();
    // Only what the change touched is folded and placed again: the rest comes from the index before.
    m_index = std::make_shared<ProductListIndex>(*m_index, products.valueOrNull().value_or(QList<Product>{}));
    recompute();
}

void ProductsListFlow::readContext() {
    const AsyncValue<std::optional<Membership>> membership = m_container.read(membershipProvider);
    const bool admin =
        membership.hasValue() && *membership.valueOrNull() && (*membership.valueOrNull())->isAdmin();
    m_basicMode = m_container.read(isBasicModeProvider);
    m_categories = m_container.read(categoriesProvider).valueOrNull().value_or(QList<ProductCategory>{});
    m_categoryNames.clear();
    for (const ProductCategory& category : m_categories)
        m_categoryNames.insert(category.id, category.name);
    follow(admin);
    emit contextChanged();
}

// Foreign prices are the owner's: a seller's screen never asks for them.
void ProductsListFlow::follow(bool admin) {
    if (admin != m_admin || (admin && !m_fxSubscription.isActive())) {
        m_admin = admin;
        m_fxSubscription = admin
                               ? m_container.listen(productFxProvider,
                                                    [this](const auto&) {
                                                        m_fx = m_container.read(productFxProvider)
                                                                   .valueOrNull()
                                                                   .value_or(std::map<QString, ProductFx>{});
                                                        emit contextChanged();
                                                    })
                               : ProviderSubscription();
    }
    m_fx = admin ? m_container.read(productFxProvider).valueOrNull().value_or(std::map<QString, ProductFx>{})
                 : std::map<QString, ProductFx>{};
}

void ProductsListFlow::recompute() {
    m_visible = m_index->visible(m_query);
    m_rowsIndexed = false;
    emit listChanged();
}

void ProductsListFlow::setSearch(const QString& text) {
    if (text == m_query.search)
        return;
    m_query.search = text;
    emit queryChanged();
    recompute();
}

void ProductsListFlow::setSort(ProductSort sort) {
    if (sort == m_query.sort)
        return;
    m_query.sort = sort;
    emit queryChanged();
    recompute();
}

void ProductsListFlow::toggleShowDeactivated() {
    m_query.showDeactivated = !m_query.showDeactivated;
    emit queryChanged();
    recompute();
}

void ProductsListFlow::setCategoryFilter(std::optional<QString> category) {
    if (category == m_query.category)
        return;
    m_query.category = std::move(category);
    emit queryChanged();
    recompute();
}

void ProductsListFlow::setStockFilter(StockFilter filter) {
    if (filter == m_query.stock)
        return;
    m_query.stock = filter;
    emit queryChanged();
    recompute();
}

void ProductsListFlow::clearFilters() {
    if (!m_query.category && m_query.stock == StockFilter::All)
        return;
    m_query.category.reset();
    m_query.stock = StockFilter::All;
    emit queryChanged();
    recompute();
}

std::optional<QString> ProductsListFlow::categoryName(const std::optional<QString>& id) const {
    if (!id)
        return std::nullopt;
    auto it = m_categoryNames.constFind(*id);
    if (it == m_categoryNames.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> ProductsListFlow::foreignPriceLabel(const QString& productId) const {
    auto it = m_fx.find(productId);
    if (it == m_fx.end() || !it->second.priceAmount || it->second.priceCurrency == QLatin1String("CUP"))
        return std::nullopt;
    return it->second.priceCurrency + QLatin1Char(' ') + Money::amount(*it->second.priceAmount);
}

const Product& ProductsListFlow::visibleProduct(int row) const {
    return m_index->products()[m_visible.at(size_t(row))];
}

int ProductsListFlow::rowOf(const QString& id) const {
    if (!m_rowsIndexed) {
        m_rowById.clear();
        m_rowById.reserve(qsizetype(m_visible.size()));
        for (int row = 0; row < int(m_visible.size()); ++row)
            m_rowById.insert(m_index->products()[m_visible[size_t(row)]].id(), row);
        m_rowsIndexed = true;
    }
    return m_rowById.value(id, -1);
}

ProductsListFlow::Content ProductsListFlow::content() const {
    if (!m_loaded)
        return Content::Loading;
    if (!m_visible.empty())
        return Content::List;
    return m_index->size() == 0 ? Content::EmptyShop : Content::NoMatch;
}

QStringList ProductsListFlow::activeLabels() const {
    QStringList labels;
    if (m_query.category) {
        if (m_query.category->isEmpty())
            labels << QStringLiteral("Sin categoría");
        else if (const auto name = categoryName(m_query.category))
            labels << *name;
    }
    if (m_query.stock != StockFilter::All)
        labels << stockFilterLabel(m_query.stock);
    return labels;
}

QString ProductsListFlow::categoryPillLabel() const {
    if (!m_query.category)
        return QStringLiteral("Todas las categorías");
    if (m_query.category->isEmpty())
        return QStringLiteral("Sin categoría");
    return categoryName(m_query.category).value_or(QString());
}

bool ProductsListFlow::isSortPillSelected() const {
    return m_query.sort != ProductSort::Name || m_query.showDeactivated;
}

QString ProductsListFlow::countSubtitle() const {
    const int count = visibleCount();
    return QString::number(count) + (count == 1 ? QStringLiteral(" producto") : QStringLiteral(" productos"));
}

void ProductsListFlow::openNew() {
    m_navigation.push(QStringLiteral("/productos/nuevo"));
}

void ProductsListFlow::openProduct(const QString& id) {
    m_navigation.push(QStringLiteral("/productos/") + id);
}

void ProductsListFlow::openInventory() {
    if (m_navigation.go)
        m_navigation.go(QStringLiteral("/inventario"));
}

} // namespace verallo
