/*
 * Holds what the orders screen shows and runs its cancellations. Changes of the orders provider
 * enter through `read`, which rebuilds the list and emits `changed`; chips and visible orders are
 * worked out from that list on request, so a new filter needs no new read. A refresh only
 * invalidates the providers, and the new rows arrive through the subscription.
 */
#include "features/orders/data/orders_flow.h"

#include "app/errors/friendly_error.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "features/orders/data/orders_repository.h"

namespace verallo {

namespace {

const QString kCancelled = QStringLiteral("Pedido cancelado");

} // namespace

OrdersFlow::OrdersFlow(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    m_subscription = container.listen(catalogOrdersProvider, [this](const auto&) { read(); });
    // Takes over what the provider holds now, without waiting for its next change.
    read();
}

OrdersFlow::Content OrdersFlow::content() const {
    // The value is tested first, so a list already loaded stays on screen while a new read runs or
    // after it fails. An error with nothing kept gives way to Loading as soon as a retry starts.
    if (m_read.hasValue())
        return Content::List;
    return m_read.hasError() && !m_read.isLoading() ? Content::Error : Content::Loading;
}

void OrdersFlow::setFilter(const QString& status) {
    m_filter = status;
    emit changed();
}

QList<OrdersFlow::Chip> OrdersFlow::chips() const {
    // Counted over all loaded orders, not the filtered ones, so the number stays the same
    // whichever chip is chosen.
    int pending = 0;
    for (const OrderView& order : m_orders)
        if (order.isPending())
            ++pending;
    QString first = QStringLiteral("Por confirmar");
    if (pending > 0)
        first += QStringLiteral(" (") + QString::number(pending) + QLatin1Char(')');
    return {{order_status::pending, first},
            {order_status::confirmed, QStringLiteral("Confirmados")},
            {order_status::cancelled, QStringLiteral("Cancelados")}};
}

QList<OrderView> OrdersFlow::shown() const {
    QList<OrderView> shown;
    for (const OrderView& order : m_orders)
        if (order.status == m_filter)
            shown.append(order);
    return shown;
}

QString OrdersFlow::emptyText() const {
    if (m_filter == order_status::confirmed)
        return QStringLiteral(
            "Todavía no has confirmado ningún pedido.\nLos que confirmes se pasan a esta lista.");
    if (m_filter == order_status::cancelled)
        return QStringLiteral("No hay pedidos cancelados.\nLos que canceles se pasan a esta lista.");
    return QStringLiteral(
        "No hay pedidos por confirmar.\nCuando un cliente pida desde tu catálogo, aparecerá aquí.");
}

void OrdersFlow::refresh() {
    refreshOrders(m_container);
}

QCoro::Task<OrderActionOutcome> OrdersFlow::cancel(OrderView order) {
    // The lock is per order: a second call for the same key returns Ignored, while other orders
    // can be cancelled at the same time.
    if (m_cancelling.contains(order.key))
        co_return OrderActionOutcome{};
    // The flow may be destroyed while the coroutine waits. From the first wait on, only these
    // locals and the `order` copy are used, until `alive` shows that the members still exist.
    ProviderContainer* container = &m_container;
    const AliveToken::Watch alive = m_alive.watch();
    m_cancelling.insert(order.key);
    emit changed();
    OrderActionOutcome outcome{OrderActionOutcome::Kind::Done, kCancelled};
    // C++ does not allow `co_await` inside a handler, so the exception is kept and dealt with
    // after the `catch`.
    std::exception_ptr failure;
    try {
        const std::optional<Membership> membership = loadedMembership(*container);
        if (!membership)
            throw StateError(QStringLiteral("NOT_A_MEMBER"));
        co_await container->read(ordersRepositoryProvider)->cancel(membership->businessId(), order.id);
        refreshOrders(*container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcApp) << "A catalogue order was not cancelled:" << errorLogText(failure);
        // Without an answer only the server knows: it is asked before the user is told anything.
        bool done = false;
        // ORDER_NOT_PENDING is a refusal, yet an earlier attempt may have cancelled the order, so
        // it is read back too. If the order turns out confirmed, or its status cannot be learned,
        // the comparison is false and the outcome is Failed.
        if (!wasRefused(failure) || errorSearchText(failure).contains(QLatin1String("ORDER_NOT_PENDING")))
            done = co_await orderStatusNow(*container, order.id) == order_status::cancelled;
        if (!done)
            outcome = OrderActionOutcome{OrderActionOutcome::Kind::Failed, friendlyError(failure)};
    }
    // Success and failure both release the key; otherwise this order could not be cancelled again
    // from this flow.
    if (!alive.expired()) {
        m_cancelling.remove(order.key);
        emit changed();
    }
    co_return outcome;
}

void OrdersFlow::read() {
    m_read = m_container.read(catalogOrdersProvider);
    // Without a value the previous orders and their saved time stay untouched, but `changed` is
    // still emitted because `content` depends on `m_read`.
    if (const std::optional<CatalogOrders>& orders = m_read.valueOrNull()) {
        m_orders.clear();
        m_orders.reserve(qsizetype(orders->rows.size()));
        for (const Json& row : orders->rows)
            m_orders.append(OrderView::of(row));
        m_savedAt = orders->savedAt;
    }
    emit changed();
}

} // namespace verallo
