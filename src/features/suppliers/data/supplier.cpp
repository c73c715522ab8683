/*
 * Turns server JSON into suppliers and purchases, and derives the total owed and the texts of a
 * supplier's row. Both fromJson() functions throw on a value that is not an object, and a supplier
 * also needs its id. The remaining fields go through three small readers that accept a missing
 * key.
 */
#include "features/suppliers/data/supplier.h"

#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/time/spanish_dates.h"
#include "features/parties/data/party_search_flow.h"

namespace verallo {

namespace {

// A missing key and a JSON null both give a null string, so callers cannot tell them apart.
QString textOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? QString() : jsonText(*it);
}

Decimal amountOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    // A missing key is parsed as JSON null, which leaves Money::parse() to decide what an absent
    // amount becomes.
    return Money::parse(it == map.end() ? Json() : *it);
}

std::optional<QDateTime> timeOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : parseServerTime(*it);
}

} // namespace

Supplier Supplier::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A supplier is not an object"));
    Supplier supplier;
    supplier.m_id = requiredText(map, "id", QStringLiteral("A supplier"));
    // The whole object is kept, including keys that are not read here.
    supplier.m_json = map;
    supplier.m_name = textOf(map, "name");
    supplier.m_phone = textOf(map, "phone");
    supplier.m_notes = textOf(map, "notes");
    supplier.m_owed = amountOf(map, "owed_cup");
    supplier.m_boughtTotal = amountOf(map, "bought_total_cup");
    supplier.m_lastPurchaseAt = timeOf(map, "last_purchase_at");
    return supplier;
}

SupplierPurchase SupplierPurchase::fromJson(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A purchase is not an object"));
    SupplierPurchase purchase;
    purchase.createdAt = timeOf(map, "created_at");
    purchase.totalCost = amountOf(map, "total_cost_cup");
    purchase.paid = amountOf(map, "paid_cup");
    purchase.itemsSummary = textOf(map, "items_summary");
    return purchase;
}

bool matchesSupplierSearch(const Supplier& supplier, const QString& search) {
    return matchesPartySearch(supplier.name(), supplier.phone(), search);
}

// Suppliers for whom isOwed() is false are skipped: debts of 500 and 250 beside one such supplier
// give 750. An empty list gives 0.
Decimal totalOwed(const QList<Supplier>& list) {
    Decimal total = 0;
    for (const Supplier& supplier : list)
        if (supplier.isOwed())
            total += supplier.owed();
    return total;
}

// The subtitle prefers the last purchase, then the phone, then a fixed text; a phone of spaces
// counts as none. Without a debt, the owed text is left unset.
SupplierRowTexts supplierRowTexts(const Supplier& supplier) {
    SupplierRowTexts texts;
    texts.title = supplier.name();
    if (supplier.lastPurchaseAt())
        texts.subtitle = QStringLiteral("Última compra: ") + supplierDateText(*supplier.lastPurchaseAt());
    else if (!supplier.phone().trimmed().isEmpty())
        texts.subtitle = supplier.phone();
    else
        texts.subtitle = QStringLiteral("Sin compras");
    if (supplier.isOwed())
        texts.owed = QStringLiteral("Por pagar ") + Money::cup(supplier.owed());
    return texts;
}

// The date is taken after converting to the computer's zone: 02:00 UTC on the 5th shows as the 4th
// at UTC-5.
QString supplierDateText(const QDateTime& time) {
    return spanishShortDate(time.toLocalTime().date());
}

} // namespace verallo
