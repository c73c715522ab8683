#pragma once

#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/payments/data/payment_config.h"
#include "features/payments/data/write_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <map>
#include <optional>

namespace verallo {

// What the payments screen holds and does, without widgets: the accepted methods (an ordered set), the chosen
// base currency and the dollar rate mode, filled once from the first configuration shown and saved together;
// and the business rates, each saved at once. Only an administrator changes anything: for everybody else the
// choices stay as loaded and the writes are refused before they are sent.
class PaymentsFlow : public QObject {
    Q_OBJECT
public:
    explicit PaymentsFlow(ProviderContainer& container, QObject* parent = nullptr);

    // Fills the choices from `config` the first time only (duplicate codes dropped, order kept); later
    // configurations, after a save or a live refresh, leave the user's choices alone.
    void load(const PaymentConfig& config);
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    // The membership is an administrator's; false while it loads.
    bool isAdmin() const;

    const QStringList& methods() const { return m_methods; }
    const QString& chosenBase() const { return m_base; }
    const QString& usdMode() const { return m_usdMode; }

    // The currencies of the accepted methods, each once, in the methods' order; codes outside the catalogue
    // have none.
    QStringList currencies() const;
    // The base currency the choices imply: "CUP" whenever a peso method is accepted, else the chosen base
    // when it is among the currencies, else "USD" when it is, else "EUR".
    QString derivedBase() const;
    // "USD" and then "EUR" when accepted, not the derived base, and without a saved value in `config`.
    QStringList missingRates(const PaymentConfig& config) const;
    // The choice of the main currency is offered: the derived base is not "CUP" and there are at least two
    // currencies.
    bool offersMainCurrency() const;
    // The dollar rate mode is offered: the derived base is "CUP".
    bool offersUsdMode() const;
    // Whether the card of `rate` offers to write it: every rate but the dollar's while the saved
    // configuration keeps a peso base with the automatic dollar rate.
    static bool canWriteRate(const RateInfo& rate, const PaymentConfig& config);
    // The value to start the rate dialog of `currency` with: the one a failed save left, else the saved one.
    std::optional<Decimal> rateToEdit(const RateInfo& rate) const;

    // The choices, kept here until saved. Ignored for anybody but an administrator.
    void setMethod(const QString& code, bool accepted);
    void chooseBase(const QString& currency);
    void setUsdMode(const QString& mode);

    // Saves the methods, the derived base and the dollar rate mode, then reads the configuration again and
    // downloads the rate, also when the flow has gone meanwhile. Invalid without a method; Done with
    // "Configuración guardada", after which the chosen base is the derived one; Failed with the error's text,
    // the choices kept for another try.
    QCoro::Task<WriteOutcome> save();
    // Saves `value` (above 0, in units of `base` per 1 `currency`) as the rate of `currency`, then reads the
    // configuration again (also when the flow has gone meanwhile). Done with "Tasa guardada: 1 USD = …";
    // Failed with the error's text (without a membership too), the value kept for the next dialog.
    QCoro::Task<WriteOutcome> setRate(QString currency, Decimal value, QString base);

signals:
    // A choice, the saving flag or the loaded state changed.
    void changed();

private:
    std::optional<QString> businessId() const;
    void setSaving(bool saving);

    ProviderContainer& m_container;
    QStringList m_methods;
    QString m_base = QStringLiteral("CUP");
    QString m_usdMode = QStringLiteral("auto");
    bool m_loaded = false;
    bool m_saving = false;
    // Currency -> the value of a rate whose save failed.
    std::map<QString, Decimal> m_rateDrafts;
};

} // namespace verallo
