/*
 * Builds a Receipt from a sale row and renders it as plain text. saleReceipt reads the row through
 * the sale_fields helpers and lets their exceptions through, so a bad field yields no receipt at
 * all. The small formatting methods decide what is shown for absent values, and toText puts their
 * results together with the amounts, leaving out the parts that do not apply.
 */
#include "features/printing/data/receipt.h"

#include "core/errors.h"
#include "core/money/money.h"
#include "core/money/pay_method.h"
#include "features/printing/data/sale_fields.h"

#include <QLocale>

namespace verallo {

namespace {

using namespace sale_fields;

const QString kRule = QString(30, QLatin1Char('-'));

// The line total is taken from the row as stored, not recomputed from quantity and unit price, so
// it may differ from their product.
ReceiptLine lineFrom(const Json& item) {
    if (!item.is_object())
        throw FormatException(QStringLiteral("A sale item is not an object"));
    const Json& name = field(item, "product_name_snapshot");
    if (!name.is_string())
        throw FormatException(QStringLiteral("\"product_name_snapshot\" is not a text"));
    return ReceiptLine{qstr(name.get<std::string>()), Money::parse(field(item, "quantity")),
                       Money::parse(field(item, "unit_price_cup_snapshot")),
                       Money::parse(field(item, "line_total_cup"))};
}

} // namespace

QString Receipt::title() const {
    if (!number)
        return QStringLiteral("Venta (pendiente de sincronizar)");
    return QStringLiteral("Venta N.º ") + QString::number(*number);
}

QString Receipt::date() const {
    return QLocale(QLocale::Spanish).toString(time, QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString Receipt::payment() const {
    return pending ? paymentLabel + QStringLiteral(" (pendiente)") : paymentLabel;
}

// A set but zero fee counts as no delivery; saleReceipt always fills the field, so presence alone
// would not tell.
bool Receipt::hasDelivery() const {
    return deliveryFee && deliveryFee->sign() > 0;
}

std::optional<QString> Receipt::rateNote() const {
    // Both values are needed, and toText relies on that: a missing rate also hides the dollar
    // equivalent.
    if (!usdTotal || !usdRate)
        return std::nullopt;
    return QStringLiteral("Tasa: ") + Money::cup(*usdRate) + QStringLiteral(" por USD (") + rateSource +
           QStringLiteral(", referencial)");
}

QString Receipt::toText() const {
    QStringList out{shopName, title(), date()};
    if (cancelled)
        out << QStringLiteral("*** VENTA ANULADA ***");
    out << kRule;
    for (const ReceiptLine& line : lines) {
        out << Money::qty(line.quantity) + QStringLiteral(" x ") + line.name;
        out << QStringLiteral("   ") + Money::cup(line.unitPrice) + QStringLiteral("  =  ") +
                   Money::cup(line.total);
    }
    out << kRule;
    // Shown for information only: the total below already has the discount taken off and must not
    // be reduced again.
    if (discount && discount->sign() > 0)
        out << QStringLiteral("Descuento: -") + Money::cup(*discount);
    out << QStringLiteral("TOTAL: ") + Money::cup(total);
    // The fee is kept out of TOTAL and added only in the second line: a total of 620 with a fee of
    // 100 shows 620, then 100, then 720.
    if (hasDelivery()) {
        out << QStringLiteral("Domicilio (se paga aparte al mensajero): ") + Money::cup(*deliveryFee);
        out << QStringLiteral("Total con domicilio: ") + Money::cup(total + *deliveryFee);
    }
    if (const auto note = rateNote()) {
        out << QStringLiteral("Equivalente: ") + Money::usd(usdTotal);
        out << *note;
    }
    // The credit mark belongs to the printed ticket only.
    out << QStringLiteral("Pago: ") + paymentLabel;
    if (change)
        out << QStringLiteral("Vuelto: ") + *change;
    out << QString() << QStringLiteral("¡Gracias por su compra!");
    // The join puts line feeds between the lines only, so the last line needs its own.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Leaves `change` unset, so the text of a past sale has no "Vuelto" line.
Receipt saleReceipt(const Json& row, const QString& shopName) {
    if (!row.is_object())
        throw FormatException(QStringLiteral("A sale row is not an object"));
    const Json& items = field(row, "sale_items");
    if (!items.is_array())
        throw FormatException(QStringLiteral("\"sale_items\" is missing or not a list"));
    Receipt receipt;
    receipt.shopName = shopName;
    for (const Json& item : items)
        receipt.lines.append(lineFrom(item));
    // Total, discount and fee go straight to Money::parse, while the dollar amounts further down
    // go through optionalAmount, where null or a missing key simply means none.
    receipt.total = Money::parse(field(row, "total_cup"));
    receipt.discount = Money::parse(field(row, "discount_cup"));
    receipt.deliveryFee = Money::parse(field(row, "delivery_fee_cup"));
    receipt.time = soldAt(row);
    const auto method = optionalText(field(row, "payment_method"), "payment_method");
    // A sale without a payment method shows a dash, so the "Pago" line is never left blank.
    receipt.paymentLabel = method ? methodLabel(method) : QStringLiteral("—");
    // A null or missing number stays empty, and title() then words the sale as pending
    // synchronisation.
    receipt.number = saleNumber(field(row, "sale_number"));
    receipt.usdTotal = optionalAmount(field(row, "total_usd"));
    receipt.usdRate = optionalAmount(field(row, "exchange_rate_value"));
    // Everything except the exact text "manual", null included, is labelled "elTOQUE".
    receipt.rateSource = textEquals(field(row, "exchange_rate_source"), "manual") ? QStringLiteral("manual")
                                                                                  : QStringLiteral("elTOQUE");
    // An undone sale no more stands than a cancelled one: its receipt must not pass for a valid one.
    receipt.cancelled =
        textEquals(field(row, "status"), "cancelled") || textEquals(field(row, "status"), "undone");
    receipt.pending = textEquals(field(row, "payment_status"), "pending");
    return receipt;
}

QString receiptFromSale(const Json& row, const QString& shopName) {
    return saleReceipt(row, shopName).toText();
}

} // namespace verallo
