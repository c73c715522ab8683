#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "features/parties/data/party_choice.h"
#include "features/parties/data/party_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace verallo {

// One supplier as "list_suppliers" gives it, with what the shop owes it and has bought from it.
class Supplier : public PartyRecord {
public:
    // The record of `map`: an object whose "id" is a text (FormatException otherwise, and for an amount that
    // is neither null, a number nor a decimal text). Missing or null amounts count as 0.
    static Supplier fromJson(const Json& map);

    const Decimal& boughtTotal() const { return m_boughtTotal; }

    bool isOwed() const { return owed() > Decimal(0); }

    bool operator==(const Supplier& other) const { return json() == other.json(); }

private:
    Decimal m_boughtTotal;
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
using SupplierChoice = PartyChoice;

// The parties' one search (matchesPartySearch) on a supplier.
bool matchesSupplierSearch(const Supplier& supplier, const QString& search);

// What the shop owes all the suppliers of `list` together: the sum of the amounts above 0.
Decimal totalOwed(const QList<Supplier>& list);

// What a supplier's row of the suppliers screen says.
struct SupplierRowTexts {
    QString title;
    // "Última compra: d MMM yyyy", else the phone, else "Sin compras".
    QString subtitle;
    // "Por pagar <importe>" while the shop owes the supplier, "Por pagar: sin datos" when the server sent no
    // figure; none: a check takes its place.
    std::optional<QString> owed;

    bool operator==(const SupplierRowTexts& other) const = default;
};
SupplierRowTexts supplierRowTexts(const Supplier& supplier);

// "d MMM yyyy" in Spanish of the local day of `time`.
QString supplierDateText(const QDateTime& time);

} // namespace verallo
