#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One seller of a period as the sellers screen lists them; the seller's sheet reads who it is and when they
// last sold.
struct SellerSales {
    QString sellerId;
    QString sellerName;
    std::optional<QDateTime> lastSaleAt;
    int salesCount = 0;
    Decimal units;
    Decimal revenueCup;
    std::optional<Decimal> grossProfitCup;

    // One row of "sales_by_seller": FormatException without a text "seller_id" or with an amount that is not
    // a number; the name is "Usuario" without one; the last sale, in local time, none when it does not read.
    static SellerSales fromJson(const Json& row);

    bool operator==(const SellerSales& other) const = default;
};

// The rows of a "sales_by_seller" answer in its order (FormatException for an answer that is no list). A row
// that cannot be read (no seller id, say) is left out and logged, so that one bad row does not hide everybody
// else's sales.
QList<SellerSales> sellerSalesOf(const Json& answer);

} // namespace verallo
