#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/catalog/data/product_discount.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

namespace verallo {

// What the discount editor asks of the widget that shows it.
class DiscountSectionHost {
public:
    virtual ~DiscountSectionHost() = default;
    // A message bar; an error one stays until closed.
    virtual void showMessage(const QString& text, bool error) = 0;
    virtual QCoro::Task<bool> confirmBelowCost() = 0;
};

// How a save or a removal of the discount ended.
struct DiscountOutcome {
    enum class Status {
        // Busy already, or no membership: nothing was tried.
        Ignored,
        // The entry failed its check; the message says why and nothing was sent.
        Invalid,
        Saved,
        Removed,
        // The server refused or could not be reached; the saved discount is unchanged.
        Failed,
    };
    Status status = Status::Ignored;
    QString message;
};

// The state of a product's catalogue discount editor in the product form: the discount the server holds,
// the kind, value and last day being edited, and saving or removing it.
class ProductDiscountFlow : public QObject {
    Q_OBJECT
public:
    // The last day can be set up to this many days ahead.
    static constexpr int kLastDayRangeDays = 730;

    ProductDiscountFlow(ProviderContainer& container, QString productId, Decimal normalPrice,
                        DiscountSectionHost* host, QObject* parent = nullptr);

    // Reads the product's discount and puts it into the editor; a failure or no discount leaves it empty.
    QCoro::Task<> load();

    const Decimal& normalPrice() const { return m_normalPrice; }
    const std::optional<ProductDiscount>& saved() const { return m_saved; }
    DiscountKind kind() const { return m_kind; }
    void setKind(DiscountKind kind);
    const QString& valueText() const { return m_valueText; }
    void setValueText(const QString& text);
    const std::optional<QDate>& lastDay() const { return m_lastDay; }
    void setLastDay(const std::optional<QDate>& day);
    bool isBusy() const { return m_busy; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    // The catalogue price the typed value gives; none when it is no number or out of range.
    std::optional<Decimal> finalPrice() const;
    // The saved discount's last day is before today.
    bool isExpired() const;
    bool isActive() const { return m_saved && !isExpired(); }

    // "Activo: -20 %", "Activo: precio 800" or "Sin descuento".
    QString subtitle() const;
    QString valueLabel() const;
    QString valueHint() const;
    // Under the field, for a typed value that gives no price; none otherwise.
    std::optional<QString> valueError() const;
    // "Sin fecha de fin" or "Hasta el 5 feb 2027".
    QString lastDayText() const;
    // "Poner fecha" or "Cambiar".
    QString lastDayAction() const;
    // "Este descuento terminó el … y ya no se aplica." while the saved discount is expired; empty otherwise.
    QString expiryWarning() const;
    bool canSave() const { return !m_busy && finalPrice().has_value(); }
    bool canRemove() const { return !m_busy && m_saved.has_value(); }
    // The days the last day may be: today and the next kLastDayRangeDays.
    QDate firstPickableDay() const;
    QDate lastPickableDay() const;

    // Checks the entry and sends it; see DiscountOutcome. The user is told through the host.
    QCoro::Task<DiscountOutcome> save();
    // Sends the removal of the saved discount.
    QCoro::Task<DiscountOutcome> remove();

signals:
    void changed();

private:
    QCoro::Task<DiscountOutcome> go(std::optional<ProductDiscount> discount);
    void setBusy(bool busy);

    ProviderContainer& m_container;
    QString m_productId;
    Decimal m_normalPrice;
    DiscountSectionHost* m_host;
    std::optional<ProductDiscount> m_saved;
    DiscountKind m_kind = DiscountKind::Percent;
    QString m_valueText;
    std::optional<QDate> m_lastDay;
    bool m_busy = false;
    bool m_open = false;
};

// The value of a discount as its field shows it: Spanish decimals without grouping ("1200,50", "20").
QString discountValueText(const Decimal& value);

} // namespace verallo
