/*
 * Holds the state behind the new-sale screen and turns its requests into cart changes. Provider
 * listeners copy products, categories, shift gate and cart into members, and signals tell the
 * screen what to draw again. The list on screen is a vector of positions in the current catalogue,
 * so it has to be worked out again whenever that catalogue is replaced. Cart edits mostly pass
 * through update(), which turns a refusal of the cart into text, while repeating, emptying and
 * restoring set the cart directly. Coroutines check that the controller still exists before
 * touching its members after a wait.
 */
#include "features/sales/data/new_sale_controller.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/feedback/feedback.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/products/data/product_labels.h"
#include "features/products/data/product_search.h"
#include "features/products/data/products_providers.h"
#include "features/sales/data/sale_keys.h"
#include "features/sales/data/sale_tips.h"
#include "features/sales/data/sales_providers.h"
#include "features/shifts/data/shift_gate.h"

#include <QPointer>
#include <QRegularExpression>

namespace verallo {

namespace {

// An empty message adds no entry, so the screen gets an empty list rather than a blank bar.
NewSaleOutcome outcome(NewSaleOutcome::Kind kind, QString message = {}) {
    NewSaleOutcome result;
    result.kind = kind;
    if (!message.isEmpty())
        result.messages << message;
    return result;
}

// The caller must take the previous cart before it changes the provider, since the undo puts back
// exactly what is passed here.
NewSaleOutcome withUndo(QString message, Cart previous) {
    NewSaleOutcome result = outcome(NewSaleOutcome::Kind::Done, std::move(message));
    result.undo = std::move(previous);
    return result;
}

// Price, fraction rule and tiers come from the product as passed in, so a repeated sale is priced
// by the catalogue of now and not by what was charged then.
CartLine lineOf(const Product& product, Decimal quantity) {
    return CartLine(product.id(), product.name(), product.row().priceCup, std::move(quantity),
                    product.row().allowsFraction, std::nullopt, product.tiers());
}

// Six digits or more and nothing else: "750123" passes, "12345" and "75012a" do not.
bool isLongCode(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{6,}$"));
    return digits.match(text).hasMatch();
}

} // namespace

// The empty catalogue has to exist before readProducts() runs, because that builds the next
// catalogue from the one held. The tips flow takes m_db, which is declared earlier and so is
// already set.
NewSaleController::NewSaleController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_db(container.read(databaseProvider)),
      m_tips(new SaleTipsFlow(container, m_db, this)), m_catalogue(std::make_shared<SaleCatalogue>()) {
    connect(m_tips, &SaleTipsFlow::changed, this, &NewSaleController::changed);
    m_subscriptions.push_back(m_container.listen(productsProvider, [this](const auto&) { readProducts(); }));
    m_subscriptions.push_back(m_container.listen(categoriesProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(m_container.listen(shiftGateProvider, [this](const auto&) { readContext(); }));
    m_subscriptions.push_back(m_container.listen(cartProvider, [this](const auto&) { readCart(); }));
    // The listeners report later changes; the first values are fetched by hand here. The cart is
    // copied without readCart(), so no cartChanged is emitted for it.
    m_cart = m_container.read(cartProvider);
    readContext();
    readProducts();
}

NewSaleController::~NewSaleController() = default;

void NewSaleController::start() {
    fireAndForget(loadRecent(), lcDatabase(), QStringLiteral("reading the favourites and recent sales"));
    fireAndForget(maybeShowTips(), lcDatabase(), QStringLiteral("showing the sale tips"));
}

// --- providers

void NewSaleController::readProducts() {
    // Without a value the catalogue is built from an empty list, and m_loaded lets the screen tell
    // that apart from a business with no products.
    const AsyncValue<QList<Product>> products = m_container.read(productsProvider);
    m_loaded = products.hasValue();
    // From the catalogue before: after a refresh only the products it changed are worked out again, and
    // the sold quantities and favourites stay as they are.
    m_catalogue =
        std::make_shared<SaleCatalogue>(*m_catalogue, products.valueOrNull().value_or(QList<Product>{}));
    m_quick = m_catalogue->quickProducts();
    recompute();
}

// The quick products are taken after both setters so that they reflect the new counts and
// favourites. This does not reorder the visible list; loadRecent() calls recompute() afterwards
// for that.
void NewSaleController::takeCatalogueExtras() {
    m_catalogue->setSoldCounts(soldCounts(m_recentSales));
    m_catalogue->setFavourites(m_favIds);
    m_quick = m_catalogue->quickProducts();
}

void NewSaleController::readContext() {
    m_categories = m_container.read(categoriesProvider).valueOrNull().value_or(QList<ProductCategory>{});
    m_shiftGated = m_container.read(shiftGateProvider);
    emit changed();
}

void NewSaleController::readCart() {
    m_cart = m_container.read(cartProvider);
    emit cartChanged();
}

// Full pass over the catalogue with the current order, search and category. Whoever changes one of
// these, or the catalogue itself, has to call it, or m_visible keeps positions that no longer fit.
void NewSaleController::recompute() {
    m_visible = m_catalogue->visible(m_sort, m_searchText, m_categoryFilter);
    emit listChanged();
}

// --- what the user asked

void NewSaleController::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    // Both values describe the state before the change, so they must be taken before m_searchText
    // is overwritten.
    const bool quickRowBefore = showsQuickRow();
    const QString before = ProductSearch::foldQuery(m_searchText);
    m_searchText = text;
    if (ProductSearch::foldQuery(text).contains(before)) {
        // Typing on only takes products away: those that held the shorter search are the only ones left
        // to look at.
        m_visible = m_catalogue->narrowed(m_visible, m_searchText, m_categoryFilter);
        emit listChanged();
    } else {
        // Going from "caf" back to "ca" can bring back products that the narrowed list has already
        // dropped, so the whole catalogue is searched again.
        recompute();
    }
    // The quick row depends on the search being empty, so changed() is needed when the first
    // character is typed or the last one removed, but not for the letters between.
    if (showsQuickRow() != quickRowBefore)
        emit changed();
}

void NewSaleController::setSearchFromController(const QString& text) {
    if (text == m_searchText)
        return;
    setSearchText(text);
    // Emitted once the text is stored, so a field that hands the same text back to setSearchText()
    // stops at its equality check instead of looping.
    emit searchTextChanged(text);
}

void NewSaleController::setSort(SaleSort sort) {
    if (sort == m_sort)
        return;
    m_sort = sort;
    recompute();
    emit changed();
}

void NewSaleController::chooseCategory(const std::optional<QString>& id) {
    // Choosing the selected category again turns it off: with A selected, A gives none and B gives
    // B. Passing none while nothing is selected changes nothing and returns below.
    const std::optional<QString> next = id == m_categoryFilter ? std::nullopt : id;
    if (next == m_categoryFilter)
        return;
    m_categoryFilter = next;
    recompute();
    emit changed();
}

// The search text is left alone; order and category are what this resets.
void NewSaleController::clearFilters() {
    if (m_sort == SaleSort::Favourites && !m_categoryFilter)
        return;
    m_sort = SaleSort::Favourites;
    m_categoryFilter.reset();
    recompute();
    emit changed();
}

QStringList NewSaleController::activeLabels() const {
    QStringList labels;
    if (m_sort != SaleSort::Favourites)
        labels << saleSortLabel(m_sort);
    // A selected id that is not among the loaded categories adds no label, although the filter
    // itself still applies.
    if (m_categoryFilter)
        for (const ProductCategory& category : m_categories)
            if (category.id == *m_categoryFilter && !category.name.isEmpty())
                labels << category.name;
    return labels;
}

// --- the grid

const Product& NewSaleController::visibleProduct(int row) const {
    // A row on screen is first turned into a catalogue position, then into the product. The
    // reference points into the current catalogue, so copy the product before anything that may
    // replace it, such as a wait. A row out of range makes at() throw.
    return m_catalogue->products()[m_visible.at(size_t(row))];
}

bool NewSaleController::showsQuickRow() const {
    return m_searchText.isEmpty() && !m_categoryFilter && !m_quick.isEmpty();
}

// --- a product against the cart

std::optional<Decimal> NewSaleController::inCartQuantity(const QString& productId) const {
    for (const CartLine& line : m_cart.lines())
        if (line.productId() == productId)
            return line.quantity();
    return std::nullopt;
}

bool NewSaleController::atLimit(const Product& product) const {
    const Decimal available = product.availableStock();
    // Sold out is a different state from having taken the whole stock, and without this check an
    // empty cart would count as full: 0 in the cart >= 0 available.
    if (available <= Decimal(0))
        return false;
    return inCartQuantity(product.id()).value_or(Decimal(0)) >= available;
}

// Reads the cart from the provider rather than from m_cart, so the result does not depend on the
// listener having run. With 10 available and 3 in the cart it gives 7; if the stock then drops to
// 2 it gives -1, which is why callers compare with <= 0.
Decimal NewSaleController::remaining(const Product& product) const {
    Decimal inCart(0);
    for (const CartLine& line : m_container.read(cartProvider).lines())
        if (line.productId() == product.id())
            inCart = inCart + line.quantity();
    return product.availableStock() - inCart;
}

// The cap is the whole available stock and not what remains, because setQuantity() replaces the
// quantity of the line instead of adding to it: with 10 available and 3 in the cart, a wanted 12
// becomes 10.
Decimal NewSaleController::maxQty(const QString& productId, const Decimal& wanted) const {
    const std::optional<int> index = m_catalogue->indexOf(productId);
    if (!index)
        return wanted;
    const Decimal available = m_catalogue->products()[*index].availableStock();
    return wanted > available ? available : wanted;
}

Decimal NewSaleController::articleCount() const {
    Decimal count(0);
    for (const CartLine& line : m_cart.lines())
        count = count + line.quantity();
    return count;
}

// --- actions

Product NewSaleController::current(const Product& product) const {
    const std::optional<int> index = m_catalogue->indexOf(product.id());
    return index ? m_catalogue->products()[*index] : product;
}

QCoro::Task<NewSaleOutcome> NewSaleController::addProduct(Product product, bool ask) {
    // A quick button, a tile or a search result may hold a copy from before the stock last changed.
    product = current(product);
    // Tested before remaining(), which would be zero or less here too and would wrongly tell the
    // user that the cart holds the stock.
    if (product.availableStock() <= Decimal(0)) {
        Feedback::error();
        co_return outcome(
            NewSaleOutcome::Kind::OutOfStock,
            product.name() +
                QStringLiteral(" está agotado. Anota mercancía en Inventario para poder venderlo."));
    }
    if (remaining(product) <= Decimal(0)) {
        Feedback::error();
        co_return outcome(NewSaleOutcome::Kind::NothingRemaining,
                          QStringLiteral("Ya tienes en la venta todo lo que queda de ") + product.name() +
                              QLatin1Char('.'));
    }
    // The stock refusals above are still answered while another add waits. Nothing is awaited
    // between this check and setting the flag, so a second call cannot slip in between.
    if (m_adding)
        co_return outcome(NewSaleOutcome::Kind::Busy);
    QPointer<NewSaleController> alive(this);
    m_adding = true;
    emit changed();
    // Runs on both the normal and the throwing path; without it one failed add would leave
    // m_adding set and later adds would end as Busy. The controller may be gone by then, hence the
    // check.
    const auto release = [&] {
        if (!alive)
            return;
        m_adding = false;
        emit changed();
    };
    NewSaleOutcome added;
    try {
        added = co_await addProductNow(std::move(product), ask);
    } catch (...) {
        release();
        throw;
    }
    release();
    co_return added;
}

// Expects addProduct() to have checked the stock and set m_adding. It asks for a quantity if
// needed, caps it, and then changes the cart.
QCoro::Task<NewSaleOutcome> NewSaleController::addProductNow(Product product, bool ask) {
    QPointer<NewSaleController> alive(this);
    const LocalProduct& row = product.row();
    Decimal quantity(1);
    if (row.allowsFraction || ask) {
        // With no dialog installed there is no way to learn the quantity, so the add ends instead
        // of assuming 1.
        if (!m_askNumber)
            co_return outcome(NewSaleOutcome::Kind::Cancelled);
        const std::optional<Decimal> asked = co_await m_askNumber(
            QStringLiteral("Cantidad de ") + row.name + QStringLiteral(" (") + row.unit + QLatin1Char(')'),
            row.allowsFraction ? QString() : QStringLiteral("1"), false);
        // The controller may have been destroyed while the dialog was open, so this comes before
        // any further use of members.
        if (!alive || !asked)
            co_return outcome(NewSaleOutcome::Kind::Cancelled);
        quantity = *asked;
        // The stock may have moved while the dialog was open.
        product = current(product);
    }

    NewSaleOutcome result = outcome(NewSaleOutcome::Kind::Added);
    // What remains after the cart is what can still go in; the message says that, not the whole stock.
    const Decimal left = remaining(product);
    // Asking for 3.5 with 2 left adds 2 and reports Capped. When the stock or cart changed during
    // the dialog and nothing is left, the call ends below before the search is emptied or the cart
    // touched.
    if (quantity > left) {
        quantity = left;
        result = outcome(NewSaleOutcome::Kind::Capped, QStringLiteral("Solo quedan ") + Money::qty(left) +
                                                           QLatin1Char(' ') + unitLabel(row.unit, left) +
                                                           QStringLiteral(" de ") + row.name +
                                                           QStringLiteral("; se agregó lo que hay."));
        if (quantity <= Decimal(0))
            co_return result;
    }

    Feedback::add();
    emit productAdding(product.id());
    setSearchFromController(QString());
    // The cart can still refuse a quantity that the stock allows; Refused then replaces the Added
    // or Capped set earlier.
    if (const std::optional<QString> refused =
            update([&](const Cart& cart) { return cart.add(lineOf(product, quantity)); })) {
        result.kind = NewSaleOutcome::Kind::Refused;
        result.messages << *refused;
    }
    co_return result;
}

QCoro::Task<NewSaleOutcome> NewSaleController::submitSearch(QString text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        co_return outcome(NewSaleOutcome::Kind::Done);
    // The catalogue may be replaced while the add waits; the pick is a copy.
    std::optional<Product> pick;
    std::vector<int> matches;
    // An exact code wins even when the same text also matches other products by search.
    if (const std::optional<int> exact = m_catalogue->exactCode(typed)) {
        pick = m_catalogue->products()[*exact];
    } else {
        // No category is passed, so a product outside the selected category is found too. The
        // order has no effect on the result, since a single match is what counts.
        matches = m_catalogue->visible(SaleSort::Alphabetical, typed, std::nullopt);
        if (matches.size() == 1)
            pick = m_catalogue->products()[matches.front()];
    }
    if (pick) {
        // Emptied before the add, so the field is clear even when the add is refused for lack of
        // stock.
        setSearchFromController(QString());
        co_return co_await addProduct(*pick);
    }
    if (matches.empty())
        co_return outcome(NewSaleOutcome::Kind::NoMatch,
                          isLongCode(typed) ? QStringLiteral("No hay un producto con ese código")
                                            : QString());
    co_return outcome(NewSaleOutcome::Kind::Several);
}

QCoro::Task<NewSaleOutcome> NewSaleController::scan() {
    if (!m_scanCode)
        co_return outcome(NewSaleOutcome::Kind::Done);
    QPointer<NewSaleController> alive(this);
    const std::optional<QString> code = co_await m_scanCode();
    if (!alive || !code || code->trimmed().isEmpty())
        co_return outcome(NewSaleOutcome::Kind::Done);
    // Looked up after the scanner closes, so the position belongs to the catalogue held now and
    // not to one replaced in the meantime.
    const std::optional<int> exact = m_catalogue->exactCode(*code);
    if (!exact)
        co_return outcome(NewSaleOutcome::Kind::NoMatch, QStringLiteral("No hay un producto con ese código"));
    co_return co_await addProduct(m_catalogue->products()[*exact]);
}

QCoro::Task<NewSaleOutcome> NewSaleController::toggleFavourite(Product product) {
    // The business id is part of the storage key and is set by loadRecent(), so there is nowhere
    // to save before that has run far enough.
    if (!m_businessId)
        co_return outcome(NewSaleOutcome::Kind::Done);
    const bool becomes = !m_favIds.contains(product.id());
    if (becomes)
        m_favIds.append(product.id());
    else
        m_favIds.removeAll(product.id());
    // The change is shown before it is saved, so the tap is answered at once. The catalogue must
    // get the ids before recompute(), which orders by them.
    m_catalogue->setFavourites(m_favIds);
    recompute();
    emit changed();

    QPointer<NewSaleController> alive(this);
    try {
        // The ids are stored as one comma-separated text, such as "a,b,c", which loadRecent()
        // splits again; their order is kept.
        co_await kv::favProducts(*m_businessId).write(*m_db, m_favIds.join(QLatin1Char(',')));
    } catch (...) {
        // The list on screen keeps the change until the screen opens again.
        qCWarning(lcDatabase) << "The favourites could not be kept:"
                              << errorLogText(std::current_exception());
        co_return outcome(NewSaleOutcome::Kind::Done);
    }
    if (!alive)
        co_return outcome(NewSaleOutcome::Kind::Done);
    NewSaleOutcome result = outcome(NewSaleOutcome::Kind::Done,
                                    product.name() + (becomes ? QStringLiteral(": favorito, sale primero")
                                                              : QStringLiteral(": ya no es favorito")));
    result.replacesCurrent = true;
    co_return result;
}

NewSaleOutcome NewSaleController::repeatLast() {
    if (m_recentSales.isEmpty())
        return outcome(NewSaleOutcome::Kind::Done);
    // Taken before the cart is replaced, for the undo.
    const Cart previous = m_container.read(cartProvider);
    Cart repeated;
    int skipped = 0;
    for (const SoldItem& item : m_recentSales.first()) {
        const std::optional<int> index = m_catalogue->indexOf(item.productId);
        // Products that are gone, inactive or without stock are counted rather than stopping the
        // repeat: three items with one inactive give a cart of two and "(1 sin disponibilidad)".
        if (!index) {
            ++skipped;
            continue;
        }
        const Product& product = m_catalogue->products()[*index];
        if (!product.row().isActive || product.availableStock() <= Decimal(0)) {
            ++skipped;
            continue;
        }
        // Quantities as sold: the stock rules of an add are not applied to a repeat.
        try {
            repeated = repeated.add(lineOf(product, item.quantity));
        } catch (const CartException&) {
            ++skipped;
        }
    }
    // The new cart is built on the side, so when nothing could be added the current cart is still
    // untouched.
    if (repeated.isEmpty())
        return outcome(NewSaleOutcome::Kind::Unavailable,
                       QStringLiteral("No se pudo repetir: esos productos ya no están disponibles."));
    Feedback::tap();
    m_container.notifier(cartProvider).set(repeated);
    return withUndo(skipped == 0
                        ? QStringLiteral("Última venta repetida")
                        : QStringLiteral("Última venta repetida (%1 sin disponibilidad)").arg(skipped),
                    previous);
}

// Works from the quantity the caller passes, not from the line in the cart: 2.5 becomes 1.5, while
// 1 or 0.5 removes the line. An undo is given just for the removal, as a single step is easily
// reversed.
NewSaleOutcome NewSaleController::stepDown(const QString& productId, const QString& name,
                                           const Decimal& quantity) {
    const Cart previous = m_container.read(cartProvider);
    if (quantity <= Decimal(1)) {
        if (const auto refused = update([&](const Cart& cart) { return cart.remove(productId); }))
            return outcome(NewSaleOutcome::Kind::Refused, *refused);
        return withUndo(name + QStringLiteral(" quitado"), previous);
    }
    if (const auto refused =
            update([&](const Cart& cart) { return cart.setQuantity(productId, quantity - Decimal(1)); }))
        return outcome(NewSaleOutcome::Kind::Refused, *refused);
    return outcome(NewSaleOutcome::Kind::Done);
}

NewSaleOutcome NewSaleController::emptyCart() {
    const Cart previous = m_container.read(cartProvider);
    m_container.notifier(cartProvider).clear();
    return withUndo(QStringLiteral("Carrito vaciado"), previous);
}

// If `change` throws, set() is not reached and the cart stays as it was. CartException becomes
// text; other exceptions pass on to the caller.
std::optional<QString> NewSaleController::update(const std::function<Cart(const Cart&)>& change) {
    try {
        const Cart next = change(m_container.read(cartProvider));
        m_container.notifier(cartProvider).set(next);
    } catch (const CartException& refused) {
        return refused.message();
    }
    return std::nullopt;
}

namespace {

// No refusal gives the default outcome, Done without messages.
NewSaleOutcome refusedWith(const std::optional<QString>& refusal) {
    NewSaleOutcome outcome;
    if (refusal) {
        outcome.kind = NewSaleOutcome::Kind::Refused;
        outcome.messages << *refusal;
    }
    return outcome;
}

} // namespace

// The cap is silent: the outcome does not say that less than wanted was set.
NewSaleOutcome NewSaleController::setQuantity(const QString& productId, const Decimal& wanted) {
    const Decimal capped = maxQty(productId, wanted);
    return refusedWith(update([&](const Cart& cart) { return cart.setQuantity(productId, capped); }));
}

NewSaleOutcome NewSaleController::setDiscount(const Decimal& amount) {
    return refusedWith(update([&](const Cart& cart) { return cart.withDiscount(amount); }));
}

// Puts the cart back as it was, without checking it against the stock of now.
void NewSaleController::restoreCart(const Cart& cart) {
    m_container.notifier(cartProvider).set(cart);
}

// Works in two stages, favourites first and recent sales after, and publishes each as soon as it
// is read. A failure while reading the sales therefore leaves the favourites in place.
QCoro::Task<> NewSaleController::loadRecent() {
    QPointer<NewSaleController> alive(this);
    try {
        const std::optional<Membership> membership = co_await m_container.readFuture(membershipProvider);
        if (!alive || !membership)
            co_return;
        const std::optional<QString> userId = m_container.read(currentUserIdProvider);
        const QString businessId = membership->businessId();
        m_businessId = businessId;
        const QString kept = co_await kv::favProducts(businessId).read(*m_db);
        if (!alive)
            co_return;
        QStringList favourites;
        // Drops empty parts and repeats while keeping the first position: "a,,b,a" gives a, b.
        for (const QString& id : kept.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!favourites.contains(id))
                favourites << id;
        m_favIds = favourites;
        takeCatalogueExtras();
        recompute();
        emit changed();
        // Recent sales are read per user, so without one the favourites are as far as this goes.
        if (!userId)
            co_return;
        // The local shared pointer keeps the repository alive while the read is awaited.
        std::shared_ptr<SalesRepository> sales = m_container.read(salesRepositoryProvider);
        const QList<QList<SoldItem>> recent = co_await sales->recentSales(businessId, *userId);
        if (!alive)
            co_return;
        // Sold counts are derived from these sales, so the catalogue gets them first and the list
        // is ordered again afterwards.
        m_recentSales = recent;
        takeCatalogueExtras();
        recompute();
        emit changed();
    } catch (...) {
        // The screen sells without favourites and top sellers.
        qCWarning(lcDatabase) << "The favourites and recent sales could not be read:"
                              << errorLogText(std::current_exception());
    }
}

QCoro::Task<> NewSaleController::maybeShowTips() {
    co_await m_tips->maybeShow();
}

int NewSaleController::tipStep() const {
    return m_tips->step();
}

void NewSaleController::advanceTip() {
    m_tips->advance();
}

} // namespace verallo
