#pragma once

#include "core/async/alive_token.h"
#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

namespace verallo {

class BackendClient;

// A product whose price no longer covers what restocking it costs, as "price_risk" gives it. Margins and
// the dollar's rise are fractions (0.25 is 25 %).
struct PriceRiskRow {
    QString productId;
    QString name;
    Decimal priceCup;
    Decimal replCostCup;
    Decimal marginNow;
    Decimal marginBefore;
    Decimal suggestedPriceCup;
    Decimal rateChange;

    // Amounts as numbers or decimal texts, a missing one as 0; FormatException for a row without a text
    // product id or with an amount in another form.
    static PriceRiskRow fromJson(const Json& row);
    bool operator==(const PriceRiskRow&) const = default;
};

// The products at risk for an administrator ("price_risk", 20 s), in the server's order; an empty list
// without asking for anybody else. Never kept offline; dropped when nothing watches it.
extern const FutureProvider<QList<PriceRiskRow>> priceRiskProvider;

// A fraction as a percentage rounded to `places` decimals on the exact value, halves away from zero, with a
// point and no trailing zeros: 0.285 is "28.5" at 1 place and "29" at none, 0.125 is "12.5".
QString percentText(const Decimal& fraction, int places);

// One new price to send.
struct PriceUpdate {
    QString productId;
    Decimal priceCup;
};

// "apply_price_updates" for the business: every price at once, or none. Setting a price is absolute, so
// sending the same list again after a lost answer changes nothing more.
QCoro::Task<> applyPriceUpdates(BackendClient& backend, QString businessId, QList<PriceUpdate> updates);

// How applying the prices ended.
struct PriceApplyOutcome {
    enum class Kind {
        // Nothing to send (no membership, nothing ticked, a change already under way).
        Nothing,
        Applied,
        Failed,
    };
    Kind kind = Kind::Nothing;
    // What to tell the user: "2 precios actualizados", or the error.
    QString message;
};

// The price protection screen without widgets: which products are ticked, the prices the owner typed, and
// raising the ticked ones in one call. Ticks and edits belong to product ids, so they survive a new reading
// of the list for the products still in it.
class PriceProtectionFlow : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kApplyLimit{20000};
    // After a change the products on the device are brought up to date for at most this long.
    static constexpr Millis kSyncWait{8000};

    explicit PriceProtectionFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }

    // Remembers `rows` as the list shown; true when it differs from the one shown before.
    bool show(const QList<PriceRiskRow>& rows);
    const QList<PriceRiskRow>& shown() const { return m_shown; }

    bool isTicked(const QString& productId) const { return !m_excluded.contains(productId); }
    void setTicked(const QString& productId, bool ticked);
    void toggle(const QString& productId) { setTicked(productId, !isTicked(productId)); }
    bool isEdited(const QString& productId) const { return m_edited.contains(productId); }
    bool isApplying() const { return m_applying; }
    // The owner's price for the row, else the suggested one.
    Decimal price(const PriceRiskRow& row) const;
    int tickedCount(const QList<PriceRiskRow>& rows) const;

    // What the editing field starts with: the proposed price with a comma before its decimals, which reads
    // back as the same amount ("12,345"; a point there would group thousands).
    QString editText(const PriceRiskRow& row) const;
    // The field's text when the dialog closed with "Listo": kept when it reads as an amount above 0; the
    // untouched prefill reads as written, whatever separator it shows. False when nothing changed.
    bool acceptEdit(const PriceRiskRow& row, const QString& text, const QString& prefill);

    // "Subir 2 precios", or "Aplicando…" while the change is sent.
    QString applyLabel(const QList<PriceRiskRow>& rows) const;
    // Sends the ticked rows of `rows` with their prices. On success the list and the brief are read again,
    // the products on the device are synced (for at most kSyncWait, whatever comes of it), and the ticks and
    // edits start again; on failure they stay.
    QCoro::Task<PriceApplyOutcome> apply(QList<PriceRiskRow> rows);

signals:
    void changed();

private:
    ProviderContainer& m_container;
    QSet<QString> m_excluded;
    QMap<QString, Decimal> m_edited;
    bool m_applying = false;
    QList<PriceRiskRow> m_shown;
    AliveToken m_alive;
};

} // namespace verallo
