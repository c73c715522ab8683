#pragma once

#include "app/ui/celebrations.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/payments/data/payment_config.h"
#include "features/printing/data/receipt.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/domain/cart.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace verallo {

// What the checkout sheet shows for the cart and the choices of the moment.
struct CheckoutView {
    // The methods the sale can be paid with, in order; empty when the shop lists none (base EUR).
    QStringList methods;
    // The chosen method, one of `methods`; empty when there is none.
    QString method;
    QString currency;
    QString totalText;
    // The conversion line under the total; empty for none.
    QString conversion;
    // The line names a foreign amount to charge (accent colour).
    bool conversionIsDue = false;
    // "Falta la tasa de X · Ponerla": the method's currency has no rate; empty otherwise.
    QString missingRateButton;
    // The cash box shows: a cash method whose due is known.
    bool showsCashBox = false;
    std::optional<Decimal> due;
    // "Vuelto: …" or "Faltan …" while the cash given reads as a number; empty otherwise.
    QString cashResult;
    bool cashShort = false;
    // The change as the receipt prints it; none unless the cash given is more than the due.
    std::optional<QString> changeText;
    QString confirmLabel;
    bool confirmEnabled = false;
};

// One sale confirmed from this screen, kept as it was sold for its undo bar or conflict dialog.
struct SoldSale {
    QString businessId;
    QString userId;
    // The "create_sale" row's id.
    QString saleKey;
    Cart cart;
    QString notes;
    bool paid = true;
    Receipt receipt;
    QString receiptText;
};

// How a confirmation ended and what the screen shows for it.
struct ConfirmOutcome {
    enum class Kind {
        // Nothing done: no membership, an empty cart, or a confirmation already running.
        Skipped,
        // The method's currency has no rate: the charge buttons shake.
        MissingRate,
        // Prices moved: the cart was repriced and nothing was queued.
        PriceChanged,
        // The server refused the sale for good, or another error stopped it: the cart stays.
        Failed,
        // The sale waits for an administrator: the "Venta en conflicto" dialog.
        Conflict,
        // Recorded on the server or saved on the device.
        Sold,
    };

    Kind kind = Kind::Skipped;
    // The message bar's text (an error for Failed), the conflict dialog's text, or the undo bar's text.
    QString message;
    // For Conflict and Sold.
    std::shared_ptr<const SoldSale> sale;
    // For Sold: the celebration of a paid sale, with its own text or the default one.
    std::optional<CelebrationLevel> celebration;
    std::optional<QString> celebrationText;
    // For Sold: the printer settings ask for a ticket of every sale.
    bool autoPrint = false;
    // The screen went away meanwhile: the sale stands, and nothing is shown.
    bool screenGone = false;
};

// How the undo of a sale ended.
struct SaleUndoOutcome {
    bool undone = false;
    QString message;
    // The cart the user had started meanwhile, replaced by the sold one: offered back behind "Deshacer".
    std::optional<Cart> replaced;
};

// The checkout of the new-sale screen without widgets: the payment choices that outlive the sheet (method,
// paid or on credit, note, cash given), what the sheet shows for them, and the confirmation of the cart with
// its undo. The confirmation re-reads the payment set-up and the rates, refreshes and re-prices the cart,
// and hands it to the sales repository; it is never left running (busy) whatever fails.
class CheckoutFlow : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kConfigWait{15000};
    static constexpr Millis kRefreshWait{6000};

    explicit CheckoutFlow(ProviderContainer& container, QObject* parent = nullptr);
    ~CheckoutFlow() override;

    ProviderContainer& container() const { return m_container; }

    const QString& method() const { return m_method; }
    bool paid() const { return m_paid; }
    const QString& notes() const { return m_notes; }
    const QString& cashText() const { return m_cashText; }
    bool busy() const { return m_busy; }
    // Raised each time the confirmation refuses to go on: the charge buttons shake.
    int shakeTick() const { return m_shakeTick; }

    // Another method; the cash given is emptied.
    void chooseMethod(const QString& code);
    void setPaid(bool paid);
    // Trimmed; an empty text removes the note.
    void setNotes(const QString& notes);
    void setCashText(const QString& text);
    // "Exacto": the due rounded to cents, with a point.
    void setExactCash();

    // The payment set-up of the moment (the default one until it is loaded).
    PaymentConfig config() const;
    // What the sheet shows now; a chosen method the set-up no longer lists falls back to the first one.
    CheckoutView view();
    // The quick amounts of the cash box for `currency`.
    static QList<int> cashChips(const QString& currency);

    // The confirmation of the current cart.
    QCoro::Task<ConfirmOutcome> confirm();
    // Reverts `sale`: its cart, note and payment state come back; a cart begun meanwhile is given back to
    // be offered behind "Deshacer".
    QCoro::Task<SaleUndoOutcome> undo(std::shared_ptr<const SoldSale> sale);

signals:
    // A choice, the busy state, the shake count, the payment set-up or the current rate changed.
    void changed();

private:
    void settleMethod(const QStringList& methods);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    QString m_method = QStringLiteral("cup_cash");
    bool m_paid = true;
    QString m_notes;
    QString m_cashText;
    bool m_busy = false;
    int m_shakeTick = 0;
    // The set-up and the rate are read again on every opening and confirmation; what they bring must reach
    // the sheet even when it comes after it was drawn.
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
