#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"
#include "features/orders/data/order_view.h"
#include "features/orders/data/orders_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace verallo {

// How an action on an order ended, and what to tell the user.
struct OrderActionOutcome {
    enum class Kind {
        // Nothing was done: the same action is already running.
        Ignored,
        Done,
        // `message` is why, for the error bar.
        Failed,
    };
    Kind kind = Kind::Ignored;
    QString message;

    bool operator==(const OrderActionOutcome& other) const = default;
};

// The state of the orders screen: the loaded orders, the status listed, and the cancellations running.
class OrdersFlow : public QObject {
    Q_OBJECT
public:
    enum class Content { Loading, Error, List };

    // A filter chip: the status it lists and its label ("Por confirmar (3)").
    struct Chip {
        QString status;
        QString label;
    };

    static inline const QString kNoOrders =
        QStringLiteral("No hay internet y no tengo pedidos guardados.\nConéctate y desliza hacia abajo para "
                       "reintentar.");
    static inline const QString kHint = QStringLiteral(
        "Estos clientes te escribieron por WhatsApp. Cuando se concrete la compra, toca «Confirmar venta»: "
        "solo "
        "entonces se descuenta el inventario y cuenta en las estadísticas. Confirmar equivale a «entregado»: "
        "así tu cliente podrá dejarte su opinión.");

    explicit OrdersFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }

    // The first read is running, it failed with nothing kept, or there is a list (the previous one stays
    // while the list is read again).
    Content content() const;
    // When the list shown was saved; none when it is fresh.
    std::optional<QDateTime> savedAt() const { return m_savedAt; }

    const QString& filter() const { return m_filter; }
    void setFilter(const QString& status);
    // "Por confirmar" with the number of pending orders loaded when there are any, "Confirmados",
    // "Cancelados".
    QList<Chip> chips() const;
    // The loaded orders of the status listed, in the loaded order.
    QList<OrderView> shown() const;
    // What the list says when no order has the status listed.
    QString emptyText() const;

    // The pull: reads the list and the count again.
    void refresh();

    bool isCancelling(const QString& orderKey) const { return m_cancelling.contains(orderKey); }
    // Cancels the order (the caller asked first). Refused: the friendly text, nothing read again. No
    // answer: what the server did is read back, and only a cancelled order counts as done.
    QCoro::Task<OrderActionOutcome> cancel(OrderView order);

signals:
    void changed();

private:
    void read();

    ProviderContainer& m_container;
    QString m_filter = order_status::pending;
    AsyncValue<CatalogOrders> m_read = AsyncValue<CatalogOrders>::loading();
    QList<OrderView> m_orders;
    std::optional<QDateTime> m_savedAt;
    QSet<QString> m_cancelling;
    ProviderSubscription m_subscription;
    AliveToken m_alive;
};

} // namespace verallo
