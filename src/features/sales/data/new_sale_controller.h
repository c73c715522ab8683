#pragma once

#include "core/state/state.h"
#include "features/products/data/product.h"
#include "features/sales/data/sale_catalogue.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/domain/cart.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

class AppDatabase;
class SaleTipsFlow;

// What an action of the new-sale screen ended in, and what the screen tells the user about it.
struct NewSaleOutcome {
    enum class Kind {
        // Done, or nothing to do.
        Done,
        // The product went into the cart as asked.
        Added,
        // Less than asked went in (what remained), or nothing when nothing remained.
        Capped,
        // Not added: the product has no stock left.
        OutOfStock,
        // Not added: the cart already holds all the stock there is.
        NothingRemaining,
        // Dropped: another add was still running (its quantity dialog open).
        Busy,
        // The quantity dialog was closed without a number.
        Cancelled,
        // The cart refused the change; the message is its reason.
        Refused,
        // No product has that code (or nothing matches the text).
        NoMatch,
        // Several products match the typed text: the grid shows them.
        Several,
        // None of the last sale's products can be sold now.
        Unavailable,
    };

    Kind kind = Kind::Done;
    // The message bars to show, in order.
    QStringList messages;
    // With it, the one message is an undo bar of 3 s whose "Deshacer" puts this cart back.
    std::optional<Cart> undo;
    // The message replaces the bar on screen and stays 4 s.
    bool replacesCurrent = false;
};

// The new-sale screen without its widgets: what the user asked (search, order, category), what the providers
// hold (products, categories, cart, shift gate), the favourites and recent sales of this user, the first-use
// tips (SaleTipsFlow), and every action that puts products into the cart under the stock rules. Actions give
// a typed outcome with the texts to show; the screen shows them while it is open. The available stock of a
// product is its server stock less what unsent operations still take; an add never goes above it.
class NewSaleController : public QObject {
    Q_OBJECT
public:
    // The number dialog: the number typed, or none when it was closed. `money` reads thousands groups.
    using AskNumber =
        std::function<QCoro::Task<std::optional<Decimal>>(QString title, QString initial, bool money)>;
    // The barcode scanner: the code read or typed, or none when it was closed without one.
    using ScanCode = std::function<QCoro::Task<std::optional<QString>>()>;

    // Reads the database of `container` once and keeps it.
    explicit NewSaleController(ProviderContainer& container, QObject* parent = nullptr);
    ~NewSaleController() override;

    ProviderContainer& container() const { return m_container; }
    void setAskNumber(AskNumber ask) { m_askNumber = std::move(ask); }
    void setScanCode(ScanCode scan) { m_scanCode = std::move(scan); }
    // Loads the favourites and recent sales, and shows the first-use tips when this user has not seen them;
    // neither is waited for.
    void start();

    // --- what the user asked
    // As typed, not trimmed.
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    SaleSort sort() const { return m_sort; }
    void setSort(SaleSort sort);
    const std::optional<QString>& categoryFilter() const { return m_categoryFilter; }
    // Selects the category; none, or the one already selected, clears the filter.
    void chooseCategory(const std::optional<QString>& id);
    // "Quitar filtros": the first order and every category.
    void clearFilters();
    // The filter panel's summary: the order unless it is the first one, then the selected category's name.
    QStringList activeLabels() const;

    // --- what the providers hold
    bool isLoaded() const { return m_loaded; }
    const QList<Product>& products() const { return m_catalogue->products(); }
    const QList<ProductCategory>& categories() const { return m_categories; }
    const Cart& cart() const { return m_cart; }
    bool shiftGated() const { return m_shiftGated; }

    // --- the grid
    int visibleCount() const { return int(m_visible.size()); }
    const Product& visibleProduct(int row) const;
    QList<Product> quickProducts() const { return m_quick; }
    // The quick row shows: no search text (blanks count), no category and some quick products.
    bool showsQuickRow() const;
    // "Repetir última venta" is offered.
    bool canRepeatLast() const { return !m_recentSales.isEmpty(); }
    bool isFavourite(const QString& id) const { return m_catalogue->isFavourite(id); }
    const QStringList& favourites() const { return m_favIds; }
    const std::optional<QString>& businessId() const { return m_businessId; }
    const QList<QList<SoldItem>>& recentSales() const { return m_recentSales; }
    bool isAdding() const { return m_adding; }

    // --- a product against the cart
    // The quantity of the product's cart line; none when it has none.
    std::optional<Decimal> inCartQuantity(const QString& productId) const;
    // The cart holds all the available stock; never for a product without stock.
    bool atLimit(const Product& product) const;
    // The available stock less what the cart holds of it.
    Decimal remaining(const Product& product) const;
    // `wanted` capped at the available stock of the product `productId` (which may be 0 or less); `wanted`
    // itself for a product not in the list.
    Decimal maxQty(const QString& productId, const Decimal& wanted) const;
    // The quantities of every cart line added up (2.5 kg and 3 units make 5.5).
    Decimal articleCount() const;
    // The narrow layout's cart bar shows: the cart has lines, or the shift gate is on.
    bool showsCartBar() const { return !m_cart.isEmpty() || m_shiftGated; }

    // --- actions
    // The one way into the cart: refuses a product without stock or one the cart already holds whole, drops
    // the call while another add runs, asks the quantity for a product sold in fractions or when `ask`,
    // caps it at what remains, empties the search and adds the line.
    QCoro::Task<NewSaleOutcome> addProduct(Product product, bool ask = false);
    // Enter in the search field: the active product whose code is the text, else the only one that matches
    // it, is added; a code of 6 or more digits that nothing matches is reported.
    QCoro::Task<NewSaleOutcome> submitSearch(QString text);
    // "Escanear código": adds the active product whose code was read; never falls back to names.
    QCoro::Task<NewSaleOutcome> scan();
    // Long press: makes the product a favourite (at the end of the list) or not, and keeps the list under
    // "fav_products:" and the business. Nothing before the business is known; a failed save says nothing.
    QCoro::Task<NewSaleOutcome> toggleFavourite(Product product);
    // "Repetir última venta": the newest recent sale as the cart, without the products that cannot be sold
    // now, with the cart it replaces to undo.
    NewSaleOutcome repeatLast();
    // "Una menos": a line of 1 or less goes, with its undo; a larger one loses one.
    NewSaleOutcome stepDown(const QString& productId, const QString& name, const Decimal& quantity);
    // "Vaciar": an empty cart, with the one it replaces to undo.
    NewSaleOutcome emptyCart();
    // Applies `change` to the current cart; a refusal leaves the cart and gives its text.
    std::optional<QString> update(const std::function<Cart(const Cart&)>& change);
    // The line of `productId` at `wanted` capped at the available stock (a quantity field, "Una más", the
    // quantity dialog); a refusal of the cart is Refused with its text.
    NewSaleOutcome setQuantity(const QString& productId, const Decimal& wanted);
    // The order discount (0 removes it); a refusal is Refused with its text.
    NewSaleOutcome setDiscount(const Decimal& amount);
    // The undo of a cart bar: `cart` is the cart again.
    void restoreCart(const Cart& cart);

    // Favourites, then the recent sales of this user in this business. Failures end it silently. Run at
    // start and again after every confirmed sale.
    QCoro::Task<> loadRecent();
    // The tips show once per user and device: the mark is written before they show.
    QCoro::Task<> maybeShowTips();

    // --- first-use tips
    SaleTipsFlow* tips() const { return m_tips; }
    // The tip on screen (0 to 2), or -1 for none.
    int tipStep() const;
    // A tap on the tips layer: the next tip, or none after the last.
    void advanceTip();

signals:
    // The visible products were worked out again.
    void listChanged();
    // The search text was emptied or replaced by the controller (an add); the field follows.
    void searchTextChanged(const QString& text);
    void cartChanged();
    // The order, category, categories, favourites, recent sales, shift gate, tips or adding state changed.
    void changed();
    // An add goes ahead for the product: where the fly-to-cart animation starts.
    void productAdding(const QString& productId);

private:
    QCoro::Task<NewSaleOutcome> addProductNow(Product product, bool ask);
    // `product` as the catalogue lists it now; the copy itself when the catalogue no longer lists it.
    Product current(const Product& product) const;
    void readProducts();
    void readContext();
    void readCart();
    void recompute();
    void takeCatalogueExtras();
    void setSearchFromController(const QString& text);

    ProviderContainer& m_container;
    std::shared_ptr<AppDatabase> m_db;
    AskNumber m_askNumber;
    ScanCode m_scanCode;

    QString m_searchText;
    SaleSort m_sort = SaleSort::Favourites;
    std::optional<QString> m_categoryFilter;
    bool m_adding = false;
    QList<QList<SoldItem>> m_recentSales;
    QStringList m_favIds;
    std::optional<QString> m_businessId;
    SaleTipsFlow* m_tips;

    bool m_loaded = false;
    std::shared_ptr<SaleCatalogue> m_catalogue;
    std::vector<int> m_visible;
    QList<Product> m_quick;
    QList<ProductCategory> m_categories;
    Cart m_cart;
    bool m_shiftGated = false;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
