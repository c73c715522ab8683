#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One supplier as "list_suppliers" gives it. The server computes what the shop owes and has bought; the
// record only carries it, and keeps the server's map whole.
class Supplier {
public:
    // The record of `map`: an object whose "id" is a text (FormatException otherwise, and for an amount that
    // is neither null, a number nor a decimal text). Missing or null amounts count as 0.
    static Supplier fromJson(const Json& map);

    const Json& json() const { return m_json; }
    const QString& id() const { return m_id; }
    // The name as text: a text as it stands, null as empty.
    const QString& name() const { return m_name; }
    // As stored (not trimmed); empty for null.
    const QString& phone() const { return m_phone; }
    const QString& notes() const { return m_notes; }
    const Decimal& owed() const { return m_owed; }
    const Decimal& boughtTotal() const { return m_boughtTotal; }
    const std::optional<QDateTime>& lastPurchaseAt() const { return m_lastPurchaseAt; }

    bool isOwed() const { return m_owed > Decimal(0); }

    bool operator==(const Supplier& other) const { return m_json == other.m_json; }

private:
    Json m_json;
    QString m_id;
    QString m_name;
    QString m_phone;
    QString m_notes;
    Decimal m_owed;
    Decimal m_boughtTotal;
    std::optional<QDateTime> m_lastPurchaseAt;
};

// One purchase from a supplier as "supplier_purchases" gives it.
struct SupplierPurchase {
    std::optional<QDateTime> createdAt;
    Decimal totalCost;
    Decimal paid;
    QString itemsSummary;

    // Null amounts read as 0; FormatException for an amount that is not a number.
    static SupplierPurchase fromJson(const Json& map);
    bool isPaidUp() const { return !(paid < totalCost); }
    bool operator==(const SupplierPurchase& other) const = default;
};

// The picker's choice: a supplier (its id and, when known, its name), or with no id, no supplier at all.
struct SupplierChoice {
    std::optional<QString> id;
    std::optional<QString> name;

    bool operator==(const SupplierChoice& other) const = default;
};

// The parties' one search (matchesPartySearch) on a supplier.
bool matchesSupplierSearch(const Supplier& supplier, const QString& search);

// What the shop owes all the suppliers of `list` together: the sum of the amounts above 0.
Decimal totalOwed(const QList<Supplier>& list);

// What a supplier's row of the suppliers screen says.
struct SupplierRowTexts {
    QString title;
    // "Última compra: d MMM yyyy", else the phone, else "Sin compras".
    QString subtitle;
    // "Por pagar <importe>" while the shop owes the supplier; none: a check takes its place.
    std::optional<QString> owed;

    bool operator==(const SupplierRowTexts& other) const = default;
};
SupplierRowTexts supplierRowTexts(const Supplier& supplier);

// "d MMM yyyy" in Spanish of the local day of `time`.
QString supplierDateText(const QDateTime& time);

} // namespace verallo
