/*
 * Reads a product's discount from a server row, works out the price it leads to, and checks one
 * typed by the user. The typed check calls the price calculation itself, so the range rules stand
 * in one place.
 */
#include "features/catalog/data/product_discount.h"

#include "core/json/json_decimal.h"
#include "core/money/money.h"
#include "features/catalog/data/catalog_records.h"

namespace verallo {

namespace {

const Decimal kLowestPercent = Decimal::parse("0.01");
const Decimal kHighestPercent = Decimal::parse("99.99");

} // namespace

QString discountKindCode(DiscountKind kind) {
    return kind == DiscountKind::Price ? QStringLiteral("price") : QStringLiteral("percent");
}

std::optional<ProductDiscount> ProductDiscount::fromRow(const Json& row) {
    if (!row.is_object())
        return std::nullopt;
    // A missing key becomes a JSON null, which equals neither text, so it ends as no discount just
    // as an unknown kind does.
    const Json kind = row.value("discount_kind", Json());
    if (kind != "percent" && kind != "price")
        return std::nullopt;
    ProductDiscount discount;
    discount.kind = kind == "price" ? DiscountKind::Price : DiscountKind::Percent;
    const Json value = row.value("discount_value", Json());
    discount.value = value.is_null() ? Decimal(0) : decimalFromJson(value);
    const Json endsOn = row.value("discount_ends_on", Json());
    if (endsOn.is_string()) {
        // Ten characters keep just the day of a longer timestamp: "2030-03-31T08:00:00" is read as
        // 2030-03-31, with no time zone shift.
        const QDate date = QDate::fromString(qstr(endsOn.get<std::string>()).left(10), Qt::ISODate);
        if (date.isValid())
            discount.endsOn = date;
    }
    return discount;
}

std::optional<Decimal> discountedPrice(const Decimal& normalPrice, DiscountKind kind, const Decimal& value) {
    if (kind == DiscountKind::Percent) {
        // Both limits are themselves allowed: 0.01 and 99.99 pass, 0 and 100 do not.
        if (value < kLowestPercent || value > kHighestPercent)
            return std::nullopt;
        // The reduction is cut to 6 decimals and only the final price is rounded. For 10.50 at 33
        // %: 3.465 off leaves 7.035, which becomes 7.04.
        return Money::round(normalPrice - (normalPrice * value / Decimal(100)).truncate(6), 2);
    }
    // A promotional price of 0 passes when the normal price is above 0; with a normal price of 0
    // nothing passes.
    if (value.isNegative() || value >= normalPrice)
        return std::nullopt;
    return Money::round(value, 2);
}

std::optional<QString> discountError(const Decimal& normalPrice, DiscountKind kind, const QString& valueText,
                                     const std::optional<QDate>& lastDay, const QDateTime& now) {
    const bool price = kind == DiscountKind::Price;
    const std::optional<Decimal> value = Money::tryParseAmount(valueText);
    if (!value)
        return QStringLiteral("Escribe ") +
               (price ? QStringLiteral("el precio promocional") : QStringLiteral("el porcentaje")) +
               QStringLiteral(".");
    // Only whether a price comes back matters here; the price itself is dropped.
    if (!discountedPrice(normalPrice, kind, *value))
        return price ? QStringLiteral("El precio promocional debe ser menor que el precio normal.")
                     : QStringLiteral("El porcentaje debe estar entre 0,01 y 99,99.");
    // A last day equal to today is still accepted.
    if (lastDay && *lastDay < now.toLocalTime().date())
        return QStringLiteral("La fecha de fin ya pasó. Elige otra.");
    return std::nullopt;
}

QString discountServerError(const std::exception_ptr& error) {
    return refusalText(error, {{"INVALID_DISCOUNT", "Ese descuento no sirve. Revisa el valor."},
                               {"INVALID_DATE", "La fecha de fin no sirve. Elige otra."},
                               {"PRODUCT_NOT_FOUND", "Ese producto ya no existe."}});
}

} // namespace verallo
