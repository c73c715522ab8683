#pragma once

#include "core/json/json.h"
#include "features/payments/data/rate_info.h"

#include <QList>
#include <QStringList>

#include <map>

namespace verallo {

// The shop's payment set-up as the server keeps it. The default is what every screen works with when there
// is no membership or the set-up cannot be had: "CUP", cash and transfer in CUP, the dollar rate automatic,
// the euro rate manual, no rates and no seller rights.
struct PaymentConfig {
    QString baseCurrency = QStringLiteral("CUP");
    // Codes of the accepted payment methods, in the server's order.
    QStringList methods{QStringLiteral("cup_cash"), QStringLiteral("cup_transfer")};
    QString usdRateMode = QStringLiteral("auto");
    QString eurRateMode = QStringLiteral("manual");
    QList<RateInfo> rates;
    bool shareProducts = false;
    bool sellersCanReceive = false;
    bool sellersCanWithdraw = false;

    // The answer of "business_rates": {"settings": {"base_currency", "payment_methods", "usd_rate_mode",
    // "eur_rate_mode" (text, or missing or null for "manual"), the three switches (true only for JSON true)},
    // "rates": [...]}. Raises FormatException for any other shape.
    static PaymentConfig fromJson(const Json& answer);

    // The first rate of exactly this currency.
    std::optional<RateInfo> rateOf(const QString& currency) const;
    // `amount` (base currency) in the currency of the method `code` (a code outside the catalogue counts as
    // the base currency): the quotient by the rate cut to 8 decimals, then rounded half away from zero to
    // cents. None for the base currency and for a currency without a usable rate.
    std::optional<Decimal> amountIn(const QString& code, const Decimal& amount) const;
    // The method's currency is foreign and has no usable rate.
    bool missingRate(const QString& code) const;
    // Currency -> rate id of every rate that has one; a later rate of a currency replaces an earlier one.
    std::map<QString, QString> rateIds() const;
    // The methods a sale can be paid with: the accepted ones in their order, then "eur" when the base
    // currency is not the euro and the euro is not among them already (a shop can always take euros).
    QStringList checkoutMethods() const;

    bool operator==(const PaymentConfig& other) const = default;

private:
    QString currencyOf(const QString& code) const;
};

} // namespace verallo
