#pragma once

#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/reports/data/period.h"
#include "features/statistics/data/seller_sales.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

inline constexpr Millis kSellersLimit{20000};

// A period's sales by seller, in the server's order; `savedAt` when they come from the offline copy.
struct SellersResult {
    QList<SellerSales> rows;
    std::optional<QDateTime> savedAt;

    bool operator==(const SellersResult& other) const = default;
};

// "sellers:<business>:<start>:<end>", the offline copy of a period's sales by seller.
QString sellersKey(const QString& businessId, const Period& period);

// What each member sold in a period ("sales_by_seller"), through the offline cache; a seller gets what the
// server lets them see. Without a membership it fails with "NOT_A_MEMBER". Read again when the number of this
// user's operations waiting to be sent (not those being sent) changes. Dropped when no screen uses it.
extern const Family<FutureProvider<SellersResult>, Period> sellersProvider;

// The sum of the sellers' revenue.
Decimal sellersTotal(const QList<SellerSales>& rows);
// "42 %": the seller's share of `total`, whole and half away from zero; none unless the total is above 0.
std::optional<QString> sellerShare(const Decimal& revenue, const Decimal& total);
// "1 venta · 12,5 uds", "3 ventas · 3 uds".
QString sellerCounts(const SellerSales& seller);

} // namespace verallo
