/*
 * Turns a sale row of the server, with its nested items, into typed values and works out from them
 * what can be returned, what the returned goods were worth and how many units were sold.
 * SaleRow::fromJson checks the structure first and throws FormatException rather than give a
 * half-filled sale; the other methods only compute from the parsed fields. Amounts stay Decimal
 * throughout, and the sale's figures are sums over its lines.
 */
#include "features/sales/data/sale_row.h"

#include "core/errors.h"
#include "core/money/money.h"
#include "features/printing/data/sale_fields.h"

namespace verallo {

namespace {

using namespace sale_fields;

QString requiredText(const Json& object, const char* key) {
    const Json& value = field(object, key);
    if (!value.is_string())
        throw FormatException(QStringLiteral("\"%1\" is missing or not a text").arg(QLatin1String(key)));
    return qstr(value.get<std::string>());
}

SaleItemRow itemFrom(const Json& item) {
    if (!item.is_object())
        throw FormatException(QStringLiteral("A sale item is not an object"));
    // The values are matched by position: swapping two of the four amounts would still compile.
    return SaleItemRow{requiredText(item, "id"),
                       requiredText(item, "product_name_snapshot"),
                       Money::parse(field(item, "quantity")),
                       Money::parse(field(item, "returned_quantity")),
                       Money::parse(field(item, "unit_price_cup_snapshot")),
                       Money::parse(field(item, "line_total_cup"))};
}

} // namespace

SaleRow SaleRow::fromJson(const Json& row) {
    if (!row.is_object())
        throw FormatException(QStringLiteral("A sale row is not an object"));
    const Json& items = field(row, "sale_items");
    if (!items.is_array())
        throw FormatException(QStringLiteral("\"sale_items\" is missing or not a list"));
    SaleRow sale;
    sale.id = requiredText(row, "id");
    sale.number = saleNumber(field(row, "sale_number"));
    // Qualified because inside this member the plain name would find the field SaleRow::soldAt
    // instead of the function.
    sale.soldAt = sale_fields::soldAt(row);
    sale.soldBy = optionalText(field(row, "sold_by"), "sold_by").value_or(QString());
    sale.total = Money::parse(field(row, "total_cup"));
    // A null total reads as 0 above; this flag tells it from a real 0.
    sale.totalKnown = !field(row, "total_cup").is_null();
    sale.discount = Money::parse(field(row, "discount_cup"));
    sale.deliveryFee = Money::parse(field(row, "delivery_fee_cup"));
    sale.totalUsd = optionalAmount(field(row, "total_usd"));
    sale.rate = optionalAmount(field(row, "exchange_rate_value"));
    sale.manualRate = textEquals(field(row, "exchange_rate_source"), "manual");
    sale.cancelled = textEquals(field(row, "status"), "cancelled");
    sale.undone = textEquals(field(row, "status"), "undone");
    sale.paymentMethod = optionalText(field(row, "payment_method"), "payment_method");
    sale.paymentPending = textEquals(field(row, "payment_status"), "pending");
    sale.offline = textEquals(field(row, "origin"), "offline");
    sale.notes = optionalText(field(row, "notes"), "notes").value_or(QString());
    for (const Json& item : items)
        sale.items.append(itemFrom(item));
    sale.json = row;
    return sale;
}

QString SaleRow::numberText() const {
    return number ? QString::number(*number) : QString();
}

bool SaleRow::isReturnable() const {
    if (!stands())
        return false;
    for (const SaleItemRow& item : items)
        if (item.isReturnable())
            return true;
    return false;
}

// Judges the lines alone: for a sale that does not stand this can still list some, while
// isReturnable() is false.
QList<SaleItemRow> SaleRow::returnableItems() const {
    QList<SaleItemRow> returnable;
    for (const SaleItemRow& item : items)
        if (item.isReturnable())
            returnable.append(item);
    return returnable;
}

Decimal SaleItemRow::returnedValue() const {
    // Nothing is kept of a line of no units.
    if (quantity.isZero())
        return lineTotal;
    // Rounds the part kept and takes the rest as returned, so both add up to the line total
    // exactly. For 100.00 with 2 of 3 units left, 66.67 is kept and 33.33 returned; with none left
    // the full 100.00 is returned.
    return lineTotal - (lineTotal * left() / quantity).round(2);
}

// Adds values already rounded per line: three such lines of 100.00 give 99.99, not 100.00.
Decimal SaleRow::returnedValue() const {
    Decimal value = 0;
    for (const SaleItemRow& item : items)
        value += item.returnedValue();
    return value;
}

// Counts units as sold, without taking off the returned ones; the sum may be fractional.
Decimal SaleRow::itemCount() const {
    Decimal count = 0;
    for (const SaleItemRow& item : items)
        count += item.quantity;
    return count;
}

} // namespace verallo
