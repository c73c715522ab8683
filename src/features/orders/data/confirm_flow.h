#pragma once

#include "core/async/alive_token.h"
#include "core/state/state.h"
#include "features/orders/data/order_view.h"
#include "features/payments/data/payment_config.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace verallo {

// How a confirmation ended.
struct OrderConfirmOutcome {
    enum class Kind {
        // Nothing was done: a confirmation is already running.
        Ignored,
        // The sale is registered; the sheet closes.
        Confirmed,
        // Stopped before sending (a missing rate): `message` for the ordinary bar.
        Stopped,
        // A price moved since the order: the user is asked whether to charge today's prices; the flow stays
        // busy until go(true) or declinePrices.
        PriceChanged,
        // `message` for the error bar; the sheet stays open with its choices.
        Failed,
    };
    Kind kind = Kind::Ignored;
    QString message;

    bool operator==(const OrderConfirmOutcome& other) const = default;
};

// The state of the sheet that turns one order into a sale: the payment method, whether it is paid, and the
// confirmation while it runs. The confirmation goes on when the sheet closes meanwhile; its end then only
// reads the list again.
class ConfirmFlow : public QObject {
    Q_OBJECT
public:
    static inline const QString kConfirmed =
        QStringLiteral("Venta registrada. El inventario y las estadísticas ya están actualizados.");

    ConfirmFlow(ProviderContainer& container, OrderView order, QObject* parent = nullptr);

    const OrderView& order() const { return m_order; }
    // "Pedido P-0001 · 1.200 CUP".
    QString summary() const;
    // The shop's payment methods in its order; cash and transfer in CUP until its set-up is loaded.
    QStringList methods() const;
    // Starts at the first of `methods` until the user picks one.
    const QString& paymentMethod() const { return m_method; }
    void choose(const QString& code);
    bool paid() const { return m_paid; }
    void setPaid(bool paid);
    // "Cuenta como dinero recibido" or "Quedará como pendiente de cobro".
    QString paidSubtitle() const;
    bool isBusy() const { return m_busy; }

    // Checks the method's rate, then asks the server to make the sale; after it the products are read again
    // and the rate, the sales and the orders are read again. An answer that never came is judged by the
    // order's status read back: a confirmed order is a confirmation, never sent twice.
    QCoro::Task<OrderConfirmOutcome> go(bool currentPrices = false);
    // The user kept the order's prices after PriceChanged.
    void declinePrices();

signals:
    void changed();

private:
    void follow();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    OrderView m_order;
    PaymentConfig m_config;
    QString m_method;
    bool m_picked = false;
    bool m_paid = true;
    bool m_busy = false;
    ProviderSubscription m_subscription;
    AliveToken m_alive;
};

} // namespace verallo
