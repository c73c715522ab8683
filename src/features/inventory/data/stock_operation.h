#pragma once

#include "core/money/decimal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace verallo {

// The three stock operations of a product's inventory page.
enum class StockOperationKind { Entry, Adjustment, Loss };

// The operation dialog's fields, as typed.
struct StockOperationForm {
    QString quantity;
    // Entries only; empty for none.
    QString unitCost;
    // Observations, the adjustment's reason, or the loss's detail.
    QString notes;
    // Losses only: one of stockLossReasons(), or none.
    std::optional<QString> reason;

    bool operator==(const StockOperationForm& other) const = default;
};

// An operation ready to be queued: for an entry `quantity` is the units received; for an adjustment or a
// loss it is the signed change of stock.
struct StockOperation {
    StockOperationKind kind = StockOperationKind::Entry;
    Decimal quantity;
    std::optional<Decimal> unitCost;
    QString notes;

    bool operator==(const StockOperation& other) const = default;
};

// "Vencido", "Dañado o roto", "Robo o extravío", "Consumo propio", "Regalo o muestra", "Otro".
const QStringList& stockLossReasons();

// The operation `form` asks for, or the message that refuses it (the dialog stays open with its fields).
// Quantities are read with Money::tryParse and may have at most 3 decimals, none for a product sold in
// `wholeUnits`, under the program's bounds (NumberRule); an entry must add stock, an adjustment needs its
// reason, a loss a reason or (for "Otro") a detail, and a text that shows nothing is none. A loss always
// takes stock away.
std::variant<StockOperation, QString>
checkStockOperation(StockOperationKind kind, const StockOperationForm& form, bool wholeUnits = false);

// |quantity| × unit cost rounded to cents, while the quantity field holds a number and a cost is known.
std::optional<Decimal> estimatedLossCost(const QString& quantity, const std::optional<Decimal>& unitCost);

inline const QString kStockQuantityRefusal =
    QStringLiteral("Escribe cuántas unidades son, con un número distinto de cero (ej. 12).");
inline const QString kStockEntryRefusal =
    QStringLiteral("Una entrada suma mercancía: escribe una cantidad mayor que cero (ej. 12).");
inline const QString kStockDecimalsRefusal = QStringLiteral("Usa como mucho 3 decimales en la cantidad.");
inline const QString kStockCostRefusal = QStringLiteral("Escribe un costo válido o deja el campo vacío.");
inline const QString kStockReasonRefusal = QStringLiteral("Escribe el motivo del ajuste.");
inline const QString kStockLossRefusal =
    QStringLiteral("Elige qué pasó (vencido, roto…) o escribe el detalle en «Otro».");

} // namespace verallo
