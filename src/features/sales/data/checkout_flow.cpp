/*
 * Works out what the checkout sheet shows for the current cart, turns a press of the confirm
 * button into a queued sale with its receipt, and can put a sold cart back. The setters change the
 * payment choices and emit changed(); view() then derives the amounts anew from those choices, the
 * cart and the payment and rate providers. confirm() copies the cart and the choices first, then
 * goes through fresh set-up, fresh prices, rate and repository in that order, and a refusal on the
 * way queues nothing. The flow may be destroyed during a wait, so both coroutines reach it
 * afterwards through a QPointer and use a local reference to the container.
 */
#include "features/sales/data/checkout_flow.h"

#include "app/errors/friendly_error.h"
#include "core/async/timeout.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/feedback/feedback.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "core/time/clock.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/payments/data/payments_providers.h"
#include "features/printing/data/printer_settings.h"
#include "features/products/data/price_tiers.h"
#include "features/products/data/product_keys.h"
#include "features/products/data/product_mirror.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/sales/data/cart_receipt.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/domain/cart_exception.h"

#include <QPointer>

namespace verallo {

namespace {

// A code that payMethodOf() does not know counts as the base currency, so view() charges the plain
// total for it and asks for no rate.
QString currencyOf(const QString& code, const QString& base) {
    const std::optional<PayMethod> method = payMethodOf(code);
    return method ? method->currency() : base;
}

// Decides whether view() may offer the cash box. The codes are compared exactly, and "eur" is cash
// although its code has no "_cash" ending.
bool isCashMethod(const QString& code) {
    return code == QLatin1String("cup_cash") || code == QLatin1String("usd_cash") ||
           code == QLatin1String("eur");
}

// Clears the busy state however the confirmation ends, unless the flow went away first.
class BusyGuard {
public:
    // The callback runs at once with true and again with false when the coroutine's local goes out
    // of scope, be it by co_return or exception, so it must cope with a flow that is gone by then.
    explicit BusyGuard(std::function<void(bool)> set) : m_set(std::move(set)) { m_set(true); }
    ~BusyGuard() { m_set(false); }
    // A copy would have its own destructor and clear the busy state while the confirmation still
    // runs.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    std::function<void(bool)> m_set;
};

// Ends the cart's sale in progress however the confirmation ends; the cart (and its container) may be gone
// by then.
class SellingGuard {
public:
    SellingGuard() = default;
    ~SellingGuard() { release(); }
    SellingGuard(const SellingGuard&) = delete;
    SellingGuard& operator=(const SellingGuard&) = delete;

    // Starts the sale of `sold` on `cart`; gives the text to keep.
    QString begin(CartNotifier& cart, const Cart& sold) {
        // The pointer and its liveness are stored before beginSale() runs, so that release() can
        // end the sale even if beginSale() throws halfway.
        m_cart = &cart;
        m_alive = cart.liveness();
        return cart.beginSale(sold);
    }
    // May be called early and again by the destructor: the pointer is cleared the first time, so
    // endSale() runs at most once for each begin().
    void release() {
        if (m_cart && !m_alive.expired())
            m_cart->endSale();
        m_cart = nullptr;
    }

private:
    CartNotifier* m_cart = nullptr;
    AliveToken::Watch m_alive;
};

// 1 gives "¡Tu primera venta!", 10 gives "¡Venta N.º 10!", and no number gives a null text.
QString celebrationTextFor(const std::optional<int>& number) {
    if (!number)
        return {};
    if (*number == 1)
        return QStringLiteral("¡Tu primera venta!");
    return QStringLiteral("¡Venta N.º ") + QString::number(*number) + QLatin1Char('!');
}

} // namespace

// view() reads both providers, so news from either has to redraw the sheet. The cart is not
// listened to here: a change of it raises no changed(), and whoever shows the view must watch the
// cart too.
CheckoutFlow::CheckoutFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_subscriptions.push_back(
        m_container.listen(paymentConfigProvider, [this](const auto&) { emit changed(); }));
    m_subscriptions.push_back(
        m_container.listen(currentRateProvider, [this](const auto&) { emit changed(); }));
}

CheckoutFlow::~CheckoutFlow() = default;

// An amount typed in one currency means nothing in another, hence the emptied cash text. The code
// is not checked here; view() replaces one that the set-up does not list.
void CheckoutFlow::chooseMethod(const QString& code) {
    m_method = code;
    m_cashText.clear();
    emit changed();
}

void CheckoutFlow::setPaid(bool paid) {
    if (paid == m_paid)
        return;
    m_paid = paid;
    emit changed();
}

void CheckoutFlow::setNotes(const QString& notes) {
    m_notes = notes.trimmed();
    emit changed();
}

// Setting the same text again emits nothing, which ends the round trip when a field is written
// back in answer to changed().
void CheckoutFlow::setCashText(const QString& text) {
    if (text == m_cashText)
        return;
    m_cashText = text;
    emit changed();
}

// Takes the due from view(), so the amount filled in is the one the sheet asks for. Without a due
// (no method, or no rate for its currency) the cash text stays as it is.
void CheckoutFlow::setExactCash() {
    const CheckoutView shown = view();
    if (!shown.due)
        return;
    setCashText(Money::fieldText(Money::round(*shown.due, 2)));
}

void CheckoutFlow::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
}

PaymentConfig CheckoutFlow::config() const {
    return m_container.read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig());
}

// Emits nothing, because view() calls it and a listener that answers changed() by reading the view
// would go round for ever. An empty list leaves the choice alone, so it is still there when
// methods are listed again.
void CheckoutFlow::settleMethod(const QStringList& methods) {
    if (!methods.isEmpty() && !methods.contains(m_method))
        m_method = methods.first();
}

QList<int> CheckoutFlow::cashChips(const QString& currency) {
    if (currency == QLatin1String("CUP"))
        return {100, 200, 500, 1000, 2000, 5000};
    return {1, 5, 10, 20, 50, 100};
}

// Not const: settling the method may change m_method. Fields are filled in stages, and each early
// return leaves the later ones at their defaults.
CheckoutView CheckoutFlow::view() {
    const PaymentConfig payment = config();
    const Cart cart = m_container.read(cartProvider);
    const Decimal total = cart.total();
    CheckoutView shown;
    shown.methods = payment.checkoutMethods();
    settleMethod(shown.methods);
    shown.method = shown.methods.contains(m_method) ? m_method : QString();
    shown.totalText = Money::cup(total);
    shown.confirmLabel =
        m_paid ? QStringLiteral("Confirmar venta") : QStringLiteral("Confirmar venta a cobrar");
    // Set before the rate is looked at, so a missing rate does not disable the button; confirm()
    // answers that case with MissingRate.
    shown.confirmEnabled = !cart.isEmpty() && !m_busy && !shown.method.isEmpty();
    if (shown.method.isEmpty())
        return shown;

    const QString base = payment.baseCurrency;
    shown.currency = currencyOf(m_method, base);
    const bool inBase = shown.currency == base;
    std::optional<Decimal> due = payment.amountIn(m_method, total);
    if (inBase) {
        if (base == QLatin1String("CUP")) {
            // The value is an optional inside an optional. Both "not loaded" and "loaded, but no
            // rate" are flattened to none here and read "Sin tasa USD". With a total of 3900 and a
            // rate of 390 the line names 10 dollars.
            const AsyncValue<std::optional<ExchangeRate>> rate = m_container.read(currentRateProvider);
            const std::optional<ExchangeRate> usd = rate.valueOrNull().value_or(std::nullopt);
            shown.conversion = usd ? QStringLiteral("≈ ") +
                                         Money::usd(Money::cupToUsd(total, usd->cupPerUsd())) +
                                         QStringLiteral(" · tasa ") + Money::cup(usd->cupPerUsd())
                                   : QStringLiteral("Sin tasa USD");
        }
        // In the base currency the total itself is due, whatever amountIn() gave, so a missing
        // dollar rate does not hold up the charge.
        due = total;
    } else if (due) {
        shown.conversion = QStringLiteral("Cobrar ") + Money::cur(*due, shown.currency) +
                           QStringLiteral(" · tasa ") +
                           Money::cup(payment.rateOf(shown.currency)->value.value_or(Decimal(0)));
        shown.conversionIsDue = true;
    } else {
        shown.missingRateButton =
            QStringLiteral("Falta la tasa de ") + shown.currency + QStringLiteral(" · Ponerla");
    }
    shown.due = due;
    // Without a due there is nothing to subtract from the cash given, so the box stays hidden even
    // for a cash method.
    shown.showsCashBox = isCashMethod(m_method) && due.has_value();
    if (!shown.showsCashBox)
        return shown;
    // With 850 due, 1000 gives a change of 150, 850 gives a change of 0, and 800 gives "Faltan" 50
    // with cashShort set. A text that does not parse leaves all of these empty.
    if (const std::optional<Decimal> given = Money::tryParseAmount(m_cashText)) {
        const Decimal difference = *given - *due;
        if (difference.sign() >= 0) {
            shown.cashResult = QStringLiteral("Vuelto: ") + Money::cur(difference, shown.currency);
        } else {
            shown.cashResult = QStringLiteral("Faltan ") + Money::cur(-difference, shown.currency);
            shown.cashShort = true;
        }
        // Stricter than the test above: exact cash shows a zero change on the sheet but puts no
        // change on the receipt.
        if (difference.sign() > 0)
            shown.changeText = Money::cur(difference, shown.currency);
    }
    return shown;
}

QCoro::Task<ConfirmOutcome> CheckoutFlow::confirm() {
    ConfirmOutcome outcome;
    const std::optional<Membership> membership = loadedMembership(m_container);
    ProviderContainer& container = m_container;
    // No wait lies between this check and the guard that sets the busy state, so a second press on
    // the same thread finds m_busy set and ends as Skipped.
    if (!membership || container.read(cartProvider).isEmpty() || m_busy)
        co_return outcome;
    // The cart as it was when "Confirmar venta" was pressed is the one sold, at the total the user saw; what
    // is added while the confirmation runs waits in the next cart.
    const Cart pressed = container.read(cartProvider);
    // Turns null when the flow is destroyed. After the first co_await, members may be touched
    // through it alone, once it has been tested.
    QPointer<CheckoutFlow> self(this);
    BusyGuard guard([self](bool busy) {
        if (self)
            self->setBusy(busy);
    });
    // The choices are copied before the first wait, so what the user alters on the sheet meanwhile
    // does not reach this sale.
    const QString method = m_method;
    const bool paid = m_paid;
    const QString notes = m_notes;
    const QString cashText = m_cashText.trimmed();
    // Read before the providers are invalidated, so the receipt prints the change worked out from
    // the rate and total of the moment of pressing.
    const std::optional<QString> changeText = view().changeText;

    try {
        // Steps that decide whether to go on: the freshest set-up and prices.
        container.invalidate(currentRateProvider);
        container.invalidate(paymentConfigProvider);
        PaymentConfig payment;
        try {
            // A failed load or one longer than 15 seconds does not stop the sale: the provider's
            // present value serves, or the default set-up if it has none.
            payment = co_await timeout(container.readFuture(paymentConfigProvider), kConfigWait);
        } catch (...) {
            qCWarning(lcApp) << "The payment set-up was not read again:"
                             << errorLogText(std::current_exception());
            payment = container.read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig());
        }
        // Checked against the fresh set-up, since a rate may have been added or removed after the
        // sheet was drawn. The raised shake count reaches listeners with the changed() that the
        // busy guard emits on the way out.
        if (payment.missingRate(method)) {
            if (self)
                ++self->m_shakeTick;
            outcome.kind = ConfirmOutcome::Kind::MissingRate;
            outcome.message = QStringLiteral("Falta la tasa de ") + currencyOf(method, payment.baseCurrency) +
                              QStringLiteral(". Escríbela en Más → Monedas y pagos.");
            co_return outcome;
        }

        std::shared_ptr<SyncService> sync = container.read(syncServiceProvider);
        try {
            co_await timeout(sync->refresh(kProductsRefresh, membership->businessId()), kRefreshWait);
        } catch (...) {
            // The prices on the device are the ones the sale is judged against then; the server has the
            // last word anyway.
            qCInfo(lcApp) << "The products were not refreshed before the sale:"
                          << errorLogText(std::current_exception());
        }

        std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
        // Only the lines' products: a shop of thousands would otherwise be read whole at every sale. A
        // line added while this runs keeps its price; the server still judges it.
        QStringList lineIds;
        // Both carts are needed: the pressed one is judged for moved prices, and the current one,
        // which may have gained lines, is what gets repriced if any moved.
        for (const Cart& cart : {pressed, container.read(cartProvider)})
            for (const CartLine& line : cart.lines())
                lineIds << line.productId();
        const std::map<QString, Decimal> prices = co_await ProductMirror(*db).prices(lineIds);
        const TiersByProduct tiers = parseTiers(co_await db->getValue(kv::tiers.name()));
        const RepricedCart repriced = pressed.repriced(prices, tiers);
        if (!repriced.changed.isEmpty()) {
            // Reprices the current cart and not the pressed one, so lines added during the wait
            // are not lost. The user has to confirm again because the total they agreed to no
            // longer holds.
            container.notifier(cartProvider).set(container.read(cartProvider).repriced(prices, tiers).cart);
            QStringList names;
            for (const CartLine& line : repriced.changed)
                names << line.name();
            outcome.kind = ConfirmOutcome::Kind::PriceChanged;
            outcome.message = QStringLiteral("Cambió el precio de ") + names.join(QStringLiteral(", ")) +
                              QStringLiteral(". Se actualizó el carrito: revisa el total y vuelve a cobrar.");
            co_return outcome;
        }
        const Cart cart = repriced.cart;

        std::optional<ExchangeRate> rate;
        try {
            // The rate only adds the dollar figures to the sale and receipt, so a failure here
            // leaves it empty and the sale goes on.
            rate = co_await container.readFuture(currentRateProvider);
        } catch (...) {
            qCInfo(lcApp) << "The sale goes without a current rate:"
                          << errorLogText(std::current_exception());
        }
        // Read after the waits, as the user may have signed out during them. The exception ends in
        // the general handler below, which reports Failed before anything is queued.
        const std::optional<QString> userId = container.read(currentUserIdProvider);
        if (!userId)
            throw StateError(QStringLiteral("NOT_SIGNED_IN"));
        // Emptied meanwhile ("Vaciar"): the user no longer wants it sold.
        if (container.read(cartProvider).isEmpty())
            throw CartException(QStringLiteral("El carrito está vacío"));
        std::shared_ptr<SalesRepository> sales = container.read(salesRepositoryProvider);
        // Once queued, the sold lines are the outbox's: what is added while the sale is sent is kept alone.
        SellingGuard selling;
        // The callback hands the repository the cart text to store while queueing, and from then
        // on the kept copy leaves out the pressed lines. It holds `selling` and `container` by
        // reference, which works because this frame stays suspended until the call is done.
        const SaleResult result = co_await sales->confirm(
            membership->businessId(), cart, notes.isEmpty() ? std::nullopt : std::optional(notes), paid,
            method, rate, payment.rateIds(), *userId, [&selling, &container, pressed] {
                return selling.begin(container.notifier(cartProvider), pressed);
            });

        if (result.op.status == OutboxStatus::Failed) {
            // Nothing was sold: the whole cart is kept again and stays for the user to mend.
            selling.release();
            // Setting the cart to itself looks idle, but set() is what writes the kept copy. It
            // must follow release(), or the copy would still leave out the lines that were not
            // sold.
            container.notifier(cartProvider).set(container.read(cartProvider));
            outcome.kind = ConfirmOutcome::Kind::Failed;
            outcome.message = friendlyError(result.op.lastError.value_or(QString())) +
                              QStringLiteral(" La venta NO se registró; revisa el carrito.");
            co_return outcome;
        }

        // The sale counts as made from here on.
        const bool conflict = result.op.status == OutboxStatus::Conflict;
        // A paid sale without conflict is given a celebration further down instead.
        if (!paid || conflict)
            Feedback::success();
        // Released before the cart is set: otherwise the kept copy would have the sold lines taken
        // away a second time, from a cart that has already lost them.
        selling.release();
        container.notifier(cartProvider).set(container.read(cartProvider).leftAfter(pressed));
        if (!self) {
            outcome.kind = conflict ? ConfirmOutcome::Kind::Conflict : ConfirmOutcome::Kind::Sold;
            outcome.screenGone = true;
            co_return outcome;
        }
        // The next sale starts as paid, without note or cash; the chosen method is kept.
        self->m_notes.clear();
        self->m_paid = true;
        self->m_cashText.clear();
        emit self->changed();

        auto sale = std::make_shared<SoldSale>();
        sale->businessId = membership->businessId();
        sale->userId = *userId;
        // undo() names the sale to the repository by this id, and puts back the cart, note and
        // paid flag stored beside it.
        sale->saleKey = result.op.id;
        sale->cart = cart;
        sale->notes = notes;
        sale->paid = paid;
        CartSale sold;
        sold.shopName = membership->name();
        sold.change = cashText.isEmpty() ? std::nullopt : changeText;
        if (rate)
            sold.usdRate = rate->cupPerUsd();
        sold.paymentLabel = methodLabel(method);
        sold.pending = !paid;
        sold.rateSource = rate ? rate->sourceLabel() : QStringLiteral("elTOQUE");
        if (result.saleNumber)
            sold.number = *result.saleNumber;
        sold.time = appClock().now();
        sale->receipt = receiptFromCart(cart, sold);
        sale->receiptText = sale->receipt.toText();
        outcome.sale = sale;

        if (conflict) {
            outcome.kind = ConfirmOutcome::Kind::Conflict;
            outcome.message = friendlyError(result.op.lastError.value_or(QString())) +
                              QStringLiteral("\nEl administrador debe revisarla en Sincronización.");
            co_return outcome;
        }
        outcome.kind = ConfirmOutcome::Kind::Sold;
        if (paid) {
            const std::optional<int> number = result.saleNumber;
            // Sales 1, 10, 100 and 1000 are celebrated big. Number 42 gets the medium level with
            // "¡Venta N.º 42!", and a sale without a number the medium level with the default
            // text.
            const bool big = number && (*number == 1 || *number == 10 || *number == 100 || *number == 1000);
            outcome.celebration = big ? CelebrationLevel::Big : CelebrationLevel::Medium;
            if (number)
                outcome.celebrationText = celebrationTextFor(number);
        }
        outcome.message = result.op.status == OutboxStatus::Synced && result.saleNumber
                              ? QStringLiteral("Venta N.º ") + QString::number(*result.saleNumber) +
                                    QStringLiteral(" registrada · ") + Money::cup(cart.total())
                              : QStringLiteral("Venta guardada sin conexión · ") + Money::cup(cart.total());
        // Has its own handler because the sale is already made: a failure to read the settings
        // must cost the automatic ticket and not turn the outcome into Failed.
        try {
            const PrinterSettings printer = co_await container.readFuture(printerSettingsProvider);
            outcome.autoPrint = printer.autoPrint;
        } catch (...) {
            qCInfo(lcPrinting) << "The printer settings were not read:"
                               << errorLogText(std::current_exception());
        }
        // Tested again, since the screen may have gone during the wait for the printer settings.
        outcome.screenGone = !self;
        co_return outcome;
    } catch (const CartException& refused) {
        // The cart changed under the confirmation (emptied meanwhile): its own words say why.
        outcome.kind = ConfirmOutcome::Kind::Failed;
        outcome.message = refused.message();
    } catch (...) {
        outcome.kind = ConfirmOutcome::Kind::Failed;
        outcome.message = friendlyError(std::current_exception());
    }
    // Failed carries no sale, so one stored before the exception is dropped.
    outcome.sale.reset();
    co_return outcome;
}

QCoro::Task<SaleUndoOutcome> CheckoutFlow::undo(std::shared_ptr<const SoldSale> sale) {
    SaleUndoOutcome outcome;
    ProviderContainer& container = m_container;
    QPointer<CheckoutFlow> self(this);
    try {
        std::shared_ptr<SalesRepository> sales = container.read(salesRepositoryProvider);
        // The cart is touched after this succeeds; if it throws, the current cart and the choices
        // stay as they were. `sale` is held by value, which keeps it alive through the wait.
        const UndoState state = co_await sales->undo(sale->businessId, sale->saleKey, sale->userId);
        Feedback::tap();
        // Read after the wait, so that lines added while the undo was under way are also given
        // back in `replaced`.
        const Cart current = container.read(cartProvider);
        if (!current.isEmpty())
            outcome.replaced = current;
        container.notifier(cartProvider).set(sale->cart);
        if (self) {
            // Written straight to the members so that one changed() covers both. The method is not
            // part of the sale and stays as chosen.
            self->m_notes = sale->notes;
            self->m_paid = sale->paid;
            emit self->changed();
        }
        outcome.undone = true;
        outcome.message =
            state == UndoState::queued
                ? QStringLiteral("Sin conexión: se anulará al volver internet. Tus productos "
                                 "volvieron al carrito.")
                : QStringLiteral("Venta deshecha. Tus productos volvieron al carrito para corregir.");
    } catch (...) {
        // The two codes are looked for anywhere in the error text. They mean that trying again
        // here is no use, so the user is sent to the owner; other errors get their usual friendly
        // wording.
        const QString text = errorText(std::current_exception());
        outcome.message =
            text.contains(QLatin1String("UNDO_EXPIRED")) || text.contains(QLatin1String("SHIFT_CLOSED"))
                ? QStringLiteral("Ya no se puede deshacer aquí. Pídele al dueño que la anule en Ventas.")
                : friendlyError(std::current_exception());
    }
    co_return outcome;
}

} // namespace verallo
