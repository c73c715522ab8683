#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace verallo {

// One seller of a period as the sellers screen lists them; the seller's sheet reads who it is and when they
// last sold.
struct SellerSales {
    QString sellerId;
    QString sellerName;
    std::optional<QDateTime> lastSaleAt;

    bool operator==(const SellerSales& other) const = default;
};

} // namespace verallo
