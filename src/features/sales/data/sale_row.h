#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One line of a confirmed sale as the server holds it (`sale_items`).
struct SaleItemRow {
    QString id;
    // The product's name when it was sold.
    QString name;
    Decimal quantity;
    // Already returned; null on the server counts as 0.
    Decimal returned;
    Decimal unitPrice;
    Decimal lineTotal;

    // What may still be returned.
    Decimal left() const { return quantity - returned; }
    // The part of the line total that came back: the total less that of the units kept, the latter rounded
    // to cents, as the server's reports take it.
    Decimal returnedValue() const;
    bool isReturnable() const { return quantity > returned; }

    bool operator==(const SaleItemRow&) const = default;
};

// A confirmed sale of the server (`sales` with its `sale_items`) as the history reads it. The row's JSON is
// kept as received: the receipts of the sale are made from it.
struct SaleRow {
    QString id;
    // The shop's running number; none when the server sent none.
    std::optional<qint64> number;
    // Local time of the sale.
    QDateTime soldAt;
    // The user id of the member who sold.
    QString soldBy;
    // In the base currency, without the delivery fee; 0 when the server sent none (`totalKnown` false).
    Decimal total;
    bool totalKnown = true;
    Decimal discount;
    // Paid apart to the courier; 0 when there is none.
    Decimal deliveryFee;
    std::optional<Decimal> totalUsd;
    // CUP per dollar of the sale's rate.
    std::optional<Decimal> rate;
    bool manualRate = false;
    bool cancelled = false;
    // Taken back by its seller within its first seconds ("Deshacer"): the server keeps it as "undone".
    bool undone = false;
    std::optional<QString> paymentMethod;
    // On credit, still to be collected.
    bool paymentPending = false;
    // Made without connection.
    bool offline = false;
    QString notes;
    QList<SaleItemRow> items;
    Json json;

    // Reads a row of the history's select list. Raises FormatException when "id" or "sold_at" is not text
    // or not a time, "sale_items" is not a list, an item has no text id or name, or a number cannot be read.
    static SaleRow fromJson(const Json& row);

    // "12", the text the sale-number search compares with; empty without a number.
    QString numberText() const;
    // Neither cancelled nor undone: it counts in the totals and can still be returned or cancelled.
    bool stands() const { return !cancelled && !undone; }
    // Standing, with a line that still has units to return.
    bool isReturnable() const;
    QList<SaleItemRow> returnableItems() const;
    // What came back, over every line (0 when nothing did).
    Decimal returnedValue() const;
    // What the sale counts for once its returns are taken off: the total the server keeps (returns do not
    // lower it) less returnedValue(). The figure the period's reports give for the sale.
    Decimal keptTotal() const { return total - returnedValue(); }
    // The sum of the lines' quantities, returns not deducted.
    Decimal itemCount() const;

    bool operator==(const SaleRow&) const = default;
};

} // namespace verallo
