#include "features/orders/data/confirm_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/pay_method.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"
#include "features/exchange_rates/data/exchange_rate_providers.h"
#include "features/orders/data/orders_providers.h"
#include "features/orders/data/orders_repository.h"
#include "features/payments/data/payments_providers.h"
#include "features/products/data/product_outbox_kinds.h"
#include "features/sales/data/sales_history.h"

namespace verallo {

namespace {

QString currencyOf(const QString& code, const PaymentConfig& config) {
    const std::optional<PayMethod> method = payMethodOf(code);
    return method ? method->currency() : config.baseCurrency;
}

// What a registered sale changes beyond the order: the stock on this device, the rate, the sale history and
// the orders. Nothing here may undo the confirmation, which is made.
QCoro::Task<> afterConfirmation(ProviderContainer* container, QString businessId) {
    try {
        co_await container->read(syncServiceProvider)->refresh(kProductsRefresh, businessId);
    } catch (...) {
        qCWarning(lcSync) << "Products not refreshed after confirming an order:"
                          << errorLogText(std::current_exception());
    }
    container->invalidate(currentRateProvider);
    invalidateSalesHistory(*container);
    refreshOrders(*container);
}

} // namespace

ConfirmFlow::ConfirmFlow(ProviderContainer& container, OrderView order, QObject* parent)
    : QObject(parent), m_container(container), m_order(std::move(order)) {
    m_subscription = container.listen(paymentConfigProvider, [this](const auto&) { follow(); });
    follow();
}

QString ConfirmFlow::summary() const {
    return QStringLiteral("Pedido ") + m_order.code + QStringLiteral(" · ") + m_order.total;
}

QStringList ConfirmFlow::methods() const {
    return m_config.methods;
}

void ConfirmFlow::choose(const QString& code) {
    m_picked = true;
    m_method = code;
    emit changed();
}

void ConfirmFlow::setPaid(bool paid) {
    m_paid = paid;
    emit changed();
}

QString ConfirmFlow::paidSubtitle() const {
    return m_paid ? QStringLiteral("Cuenta como dinero recibido")
                  : QStringLiteral("Quedará como pendiente de cobro");
}

QCoro::Task<OrderConfirmOutcome> ConfirmFlow::go(bool currentPrices) {
    // A retry with today's prices comes while the first attempt still holds the sheet busy.
    if (m_busy && !currentPrices)
        co_return OrderConfirmOutcome{};
    ProviderContainer* container = &m_container;
    const AliveToken::Watch alive = m_alive.watch();
    const Json orderId = m_order.id;
    ConfirmChoice choice{m_method, m_paid, std::nullopt, currentPrices, {}};
    setBusy(true);

    std::optional<Membership> membership;
    OrderConfirmOutcome outcome;
    std::exception_ptr failure;
    try {
        membership = loadedMembership(*container);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        const std::optional<ExchangeRate> rate = co_await container->readFuture(currentRateProvider);
        const PaymentConfig config = co_await container->readFuture(paymentConfigProvider);
        if (config.missingRate(choice.paymentMethod)) {
            outcome = OrderConfirmOutcome{OrderConfirmOutcome::Kind::Stopped,
                                          QStringLiteral("Falta la tasa de ") +
                                              currencyOf(choice.paymentMethod, config) +
                                              QStringLiteral(". Escríbela en Más → Monedas y pagos.")};
        } else {
            if (rate)
                choice.exchangeRateId = rate->id();
            choice.rates = config.rateIds();
            co_await container->read(ordersRepositoryProvider)
                ->confirm(membership->businessId(), orderId, choice);
            outcome.kind = OrderConfirmOutcome::Kind::Confirmed;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        qCWarning(lcApp) << "A catalogue order was not confirmed:" << errorLogText(failure);
        const QString code = errorSearchText(failure);
        // An order no longer pending may be this very confirmation, made on a first attempt whose answer was
        // lost and sent again on the way: the order's status tells.
        if (wasRefused(failure) && !code.contains(QLatin1String("ORDER_NOT_PENDING"))) {
            outcome = !currentPrices && code.contains(QLatin1String("PRICE_CHANGED"))
                          ? OrderConfirmOutcome{OrderConfirmOutcome::Kind::PriceChanged, {}}
                          : OrderConfirmOutcome{OrderConfirmOutcome::Kind::Failed, friendlyError(failure)};
        } else if (membership) {
            // The answer was lost: the order's status says whether the sale was made; the list read back
            // shows the user the same.
            if (co_await orderStatusNow(*container, orderId) == order_status::confirmed)
                outcome.kind = OrderConfirmOutcome::Kind::Confirmed;
            else
                outcome = OrderConfirmOutcome{OrderConfirmOutcome::Kind::Failed, friendlyError(failure)};
        } else {
            outcome = OrderConfirmOutcome{OrderConfirmOutcome::Kind::Failed, friendlyError(failure)};
        }
    }
    if (outcome.kind == OrderConfirmOutcome::Kind::Confirmed) {
        outcome.message = kConfirmed;
        co_await afterConfirmation(container, membership->businessId());
    }
    if (!alive.expired() && outcome.kind != OrderConfirmOutcome::Kind::PriceChanged)
        setBusy(false);
    co_return outcome;
}

void ConfirmFlow::declinePrices() {
    setBusy(false);
}

void ConfirmFlow::follow() {
    m_config = m_container.read(paymentConfigProvider).valueOrNull().value_or(PaymentConfig());
    // Until the user picks, the method is the first the shop takes: cash in CUP may not be among them.
    if (!m_picked)
        m_method = m_config.methods.isEmpty() ? QStringLiteral("cup_cash") : m_config.methods.first();
    emit changed();
}

void ConfirmFlow::setBusy(bool busy) {
    m_busy = busy;
    emit changed();
}

} // namespace verallo
