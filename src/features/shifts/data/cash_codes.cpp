/*
 * Turns a shop's payment configuration, and a shift's summary where there is one, into ordered
 * lists of payment codes. The cash code worked out from the base currency goes into both lists
 * even when the configured methods leave it out.
 */
#include "features/shifts/data/cash_codes.h"

#include "core/json/json_fields.h"
#include "core/money/pay_method.h"
#include "features/payments/data/payment_config.h"

namespace verallo {

QString baseCashCode(const QString& baseCurrency) {
    if (baseCurrency == QLatin1String("USD"))
        return QStringLiteral("usd_cash");
    if (baseCurrency == QLatin1String("EUR"))
        return QStringLiteral("eur");
    return QStringLiteral("cup_cash");
}

QStringList offeredCashCodes(const PaymentConfig& config) {
    const QString base = baseCashCode(config.baseCurrency);
    QStringList codes;
    // The order of the result is that of this list, not of `config.methods`.
    for (const char* code : {"cup_cash", "usd_cash", "eur"}) {
        const QString each = QLatin1String(code);
        if (config.methods.contains(each) || each == base)
            codes << each;
    }
    return codes;
}

QStringList shiftCodes(const PaymentConfig& config, const std::optional<Json>& summary) {
    // Gathers codes loosely, with duplicates and unknown ones left in: it is only asked with
    // contains() below, so neither reaches the result.
    QStringList seen;
    if (summary && summary->is_object()) {
        const Json byMethod = summary->value("by_method", Json::array());
        if (byMethod.is_array())
            for (const Json& row : byMethod)
                if (row.is_object() && row.contains("method"))
                    seen << jsonText(row["method"]);
        // A missing key gives an empty object; a null or any other type is passed over by
        // is_object().
        for (const char* key : {"opening_extra", "cash_in", "cash_out"}) {
            const Json amounts = summary->value(key, Json::object());
            if (amounts.is_object())
                for (const auto& [code, amount] : amounts.items())
                    seen << qstr(code);
        }
    }
    const QString base = baseCashCode(config.baseCurrency);
    QStringList codes;
    // A method the shop has since switched off still appears when the summary has it, so its
    // amounts keep a line.
    for (const PayMethod& method : payMethods())
        if (config.methods.contains(method.code()) || method.code() == base || seen.contains(method.code()))
            codes << method.code();
    return codes;
}

QString codeCurrency(const QString& code) {
    const std::optional<PayMethod> method = payMethodOf(code);
    return method ? method->currency() : QStringLiteral("CUP");
}

} // namespace verallo
