#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One sold line as the receipt shows it.
struct ReceiptLine {
    QString name;
    Decimal quantity;
    // The unit price charged.
    Decimal unitPrice;
    // The line amount after its line discount.
    Decimal total;

    bool operator==(const ReceiptLine&) const = default;
};

// A confirmed sale as every receipt output shows it: the plain text, the ticket rows and the PDF. Amounts
// are in the base currency unless named otherwise.
struct Receipt {
    QString shopName;
    QList<ReceiptLine> lines;
    // After line and order discounts, without the delivery fee.
    Decimal total;
    // Local time of the sale.
    QDateTime time;
    QString paymentLabel;
    // The server's sale number; none while the sale waits to be sent.
    std::optional<qint64> number;
    std::optional<Decimal> discount;
    // Paid apart to the courier.
    std::optional<Decimal> deliveryFee;
    std::optional<Decimal> usdTotal;
    // Base-currency units per US dollar behind `usdTotal`.
    std::optional<Decimal> usdRate;
    // "manual" or "elTOQUE".
    QString rateSource = QStringLiteral("elTOQUE");
    bool cancelled = false;
    // Sold on credit, payment still pending.
    bool pending = false;
    // The change handed back, already formatted ("380 CUP").
    std::optional<QString> change;

    // "Venta N.º 37", or "Venta (pendiente de sincronizar)" without a number.
    QString title() const;
    // "dd/MM/yyyy HH:mm".
    QString date() const;
    // The payment label, with " (pendiente)" for a credit sale.
    QString payment() const;
    bool hasDelivery() const;
    // "Tasa: 500 CUP por USD (elTOQUE, referencial)" when both the dollar total and the rate are known.
    std::optional<QString> rateNote() const;

    // The plain-text receipt that is shown and shared; every line ends with a line feed.
    QString toText() const;

    bool operator==(const Receipt&) const = default;
};

// The receipt of a sale row of the server (`sales` with its `sale_items`). Raises FormatException when
// "sold_at" or "sale_items" is missing or of the wrong type, when an item has no text name, or when a number
// cannot be read; nothing partial is returned.
Receipt saleReceipt(const Json& row, const QString& shopName);

// The plain text of saleReceipt(row, shopName).
QString receiptFromSale(const Json& row, const QString& shopName);

} // namespace verallo
