/*
 * Turns the server's supplier and purchase JSON into values, and those values into the sums and
 * Spanish texts shown to the user. Both fromJson functions reject anything but an object before
 * they read a field, and return a value only once its fields are read. The functions after them
 * keep no state and only read finished records; supplierDateText serves the supplier rows here and
 * the purchase rows of the supplier's page.
 */
#include "features/parties/data/supplier.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/parties/data/party_search_flow.h"

namespace verallo {

Supplier Supplier::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A supplier is not an object"));
    Supplier supplier;
    // The id is checked before readRecord runs, so a map without a text id throws here.
    supplier.readRecord(map, requiredText(map, "id", QStringLiteral("A supplier")));
    supplier.m_boughtTotal = recordAmount(map, "bought_total_cup");
    return supplier;
}

SupplierPurchase SupplierPurchase::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A purchase is not an object"));
    SupplierPurchase purchase;
    purchase.createdAt = recordTime(map, "created_at");
    purchase.totalCost = recordAmount(map, "total_cost_cup");
    purchase.paid = recordAmount(map, "paid_cup");
    purchase.itemsSummary = recordText(map, "items_summary");
    return purchase;
}

bool matchesSupplierSearch(const Supplier& supplier, const QString& search) {
    return matchesPartySearch(supplier.name(), supplier.phone(), search);
}

Decimal totalOwed(const QList<Supplier>& list) {
    Decimal total = 0;
    // Amounts of 0 or less are skipped, so a credit with one supplier does not lower the debt to
    // another: 100, -30 and 50 give 150, not 120.
    for (const Supplier& supplier : list)
        if (supplier.isOwed())
            total += supplier.owed();
    return total;
}

SupplierRowTexts supplierRowTexts(const Supplier& supplier) {
    SupplierRowTexts texts;
    texts.title = supplier.name();
    if (supplier.lastPurchaseAt())
        texts.subtitle = QStringLiteral("Última compra: ") + supplierDateText(*supplier.lastPurchaseAt());
    else if (!supplier.phone().trimmed().isEmpty())
        texts.subtitle = supplier.phone();
    else
        texts.subtitle = QStringLiteral("Sin compras");
    // Tested before isOwed, which cannot tell a missing figure from a real 0.
    if (!supplier.owedKnown())
        // The server sent no figure: no check may say nothing is owed.
        texts.owed = QStringLiteral("Por pagar: sin datos");
    else if (supplier.isOwed())
        texts.owed = QStringLiteral("Por pagar ") + Money::cup(supplier.owed());
    return texts;
}

QString supplierDateText(const QDateTime& time) {
    // Converted before the day is taken: 02:00 UTC on 5 May is still 4 May five hours west.
    return spanishShortDate(time.toLocalTime().date());
}

} // namespace verallo
