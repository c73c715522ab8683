/*
 * Turns the "sales_by_seller" answer into typed rows. The list itself must be right, but each row
 * is read on its own, and one that raises FormatException is logged and skipped. Inside a row only
 * the id and the amounts can reject it; the name, the count and the last sale fall back to a
 * default.
 */
#include "features/statistics/data/seller_sales.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"

#include <cmath>

namespace verallo {

namespace {

// Text with a zone is moved to local time: "2025-02-03T18:00:00Z" becomes 13:00 on a computer five
// hours behind UTC.
std::optional<QDateTime> instantAt(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    const QDateTime read = QDateTime::fromString(qstr(value.get<std::string>()), Qt::ISODateWithMs);
    if (!read.isValid())
        return std::nullopt;
    return read.toLocalTime();
}

// JSON may carry a whole count as 3.0, which is not an integer type, so fractional numbers are
// accepted and cut towards zero: 3.7 gives 3. Text, even "3", and null give 0.
int countAt(const Json& value) {
    if (value.is_number_integer())
        return int(value.get<long long>());
    if (value.is_number()) {
        const double count = std::trunc(value.get<double>());
        return std::isfinite(count) ? int(count) : 0;
    }
    return 0;
}

} // namespace

SellerSales SellerSales::fromJson(const Json& row) {
    SellerSales read;
    read.sellerId = requiredText(row, "seller_id", QStringLiteral("A seller's sales"));
    const Json& name = fieldOrNull(row, "seller_name");
    read.sellerName = name.is_string() ? qstr(name.get<std::string>()) : QStringLiteral("Usuario");
    read.salesCount = countAt(fieldOrNull(row, "sales_count"));
    read.units = Money::parse(fieldOrNull(row, "units"));
    read.revenueCup = Money::parse(fieldOrNull(row, "revenue_cup"));
    // Null is kept apart from 0: parsing it would give a profit of 0, whereas an empty optional
    // says that no profit was sent.
    const Json& profit = fieldOrNull(row, "gross_profit_cup");
    if (!profit.is_null())
        read.grossProfitCup = Money::parse(profit);
    read.lastSaleAt = instantAt(fieldOrNull(row, "last_sale_at"));
    return read;
}

QList<SellerSales> sellerSalesOf(const Json& answer) {
    // Null fails here too, being no list; only the rows are forgiven.
    if (!answer.is_array())
        throw FormatException(QStringLiteral("The answer of \"sales_by_seller\" is not a list"));
    QList<SellerSales> rows;
    for (const Json& row : answer) {
        try {
            if (!row.is_object())
                throw FormatException(QStringLiteral("A row of \"sales_by_seller\" is not an object"));
            rows.append(SellerSales::fromJson(row));
        } catch (const FormatException&) {
            qCWarning(lcApp).noquote() << "Skipping a seller row:" << errorLogText(std::current_exception());
        }
    }
    return rows;
}

} // namespace verallo
