#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace verallo {

struct PaymentConfig;

// The cash code of a base currency: "usd_cash" for "USD", "eur" for "EUR", "cup_cash" for anything else.
QString baseCashCode(const QString& baseCurrency);

// Of "cup_cash", "usd_cash" and "eur", in that order, those the shop accepts or that are its base cash code:
// never empty, never a transfer method.
QStringList offeredCashCodes(const PaymentConfig& config);

// The payment codes a shift involves, in the fixed order of the five methods: those the shop accepts, its
// base cash code, and those the summary shows ("method" of "by_method", keys of "opening_extra", "cash_in"
// and "cash_out"). Codes outside the five are never given.
QStringList shiftCodes(const PaymentConfig& config, const std::optional<Json>& summary);

// The currency of a payment code: its method's, "CUP" for a code outside the five.
QString codeCurrency(const QString& code);

} // namespace verallo
