#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/reports/data/period.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace verallo {

// How long the two breakdown calls may take.
inline constexpr Millis kByMethodLimit{15000};
inline constexpr Millis kSellerProductsLimit{20000};

// "bymethod:<business>:<start>:<end>", the offline copy of a period's sales by payment method.
QString byMethodKey(const QString& businessId, const Period& period);

// A period's sales by payment method ("sales_by_payment"), through the offline cache; empty without a
// membership. Unsent local sales are not in it. A member, once read, is kept for the rest of the run (or
// until invalidated), so going back to a period shows its list at once.
extern const Family<FutureProvider<std::vector<Json>>, Period> byMethodProvider;

// What one seller sold in a period ("seller_products"), straight from the server: the seller's sheet needs
// the connection. Empty without a membership; an answer that is not a list of objects fails it.
extern const Family<FutureProvider<std::vector<Json>>, std::pair<Period, QString>> sellerProductsProvider;

// One bar of "Ventas por método de pago".
struct MethodRow {
    // "CUP en efectivo · 12 ventas".
    QString label;
    // The base-currency revenue, for the bar's length only.
    double value = 0;
    // "12.500 CUP", or for money received in another currency "20 USD (7.000 CUP)".
    QString amount;

    bool operator==(const MethodRow& other) const = default;
};
// The rows of a "sales_by_payment" answer in its order; `baseLabel` is the shop's base currency.
QList<MethodRow> methodRows(const std::vector<Json>& rows, const QString& baseLabel);

// One product of the seller's sheet.
struct SellerProductRow {
    QString name;
    // "2,5 uds".
    QString units;
    // "1.250 CUP".
    QString amount;

    bool operator==(const SellerProductRow& other) const = default;
};
// FormatException for a row without a text "product_name".
QList<SellerProductRow> sellerProductRows(const std::vector<Json>& rows, const QString& baseLabel);

// A quantity as the seller's sheet writes it: three decimals, then the trailing zeros (and a bare point)
// dropped, with a decimal comma: "2,5", "3", "0,125".
QString sheetUnits(const Decimal& units);

} // namespace verallo
