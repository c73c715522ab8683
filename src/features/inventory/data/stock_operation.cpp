/*
 * Checks what was typed in the stock operation dialog and builds either the operation to queue or
 * the message that refuses it. The quantity is judged first by rules common to the three kinds,
 * then each kind adds its own demands on sign, cost or notes. The first failed check decides the
 * message.
 */
#include "features/inventory/data/stock_operation.h"

#include "core/money/money.h"
#include "core/money/number_input.h"
#include "core/text/visible.h"

namespace verallo {

namespace {

constexpr int kMaxQuantityDecimals = 3;
const QString kOtherReason = QStringLiteral("Otro");

// The notes of a loss from its reason and detail; none when neither says what happened.
std::optional<QString> lossNotes(const std::optional<QString>& reason, const QString& detail) {
    // "Otro" alone explains nothing, so it needs a detail: "Otro" with "se mojó" gives "Otro: se
    // mojó". "Vencido" stands without one, and a detail without a reason is used as it is.
    if ((!reason || *reason == kOtherReason) && detail.isEmpty())
        return std::nullopt;
    if (!reason)
        return detail;
    return detail.isEmpty() ? *reason : *reason + QStringLiteral(": ") + detail;
}

} // namespace

const QStringList& stockLossReasons() {
    static const QStringList reasons{QStringLiteral("Vencido"),          QStringLiteral("Dañado o roto"),
                                     QStringLiteral("Robo o extravío"),  QStringLiteral("Consumo propio"),
                                     QStringLiteral("Regalo o muestra"), kOtherReason};
    return reasons;
}

std::variant<StockOperation, QString> checkStockOperation(StockOperationKind kind,
                                                          const StockOperationForm& form, bool wholeUnits) {
    const std::optional<Decimal> quantity = Money::tryParse(form.quantity);
    if (!quantity || quantity->isZero())
        return kStockQuantityRefusal;
    // A quantity that has no scale to give is refused like one with too many decimals: 1.125
    // passes, 1.1255 does not.
    const std::optional<int> scale = quantity->scale();
    if (!scale || *scale > kMaxQuantityDecimals)
        return kStockDecimalsRefusal;
    // The rule is taken signed because an adjustment may be negative; the sign is judged per kind
    // below.
    if (const QString refusal =
            refusalOf(*quantity, NumberRule::quantity(QStringLiteral("Cantidad"), wholeUnits).signedValue());
        !refusal.isEmpty())
        return refusal;
    // A text that shows nothing says nothing.
    const QString notes = rendersAsNothing(form.notes) ? QString() : form.notes.trimmed();
    StockOperation operation{kind, *quantity, std::nullopt, notes};
    switch (kind) {
    case StockOperationKind::Entry:
        if (quantity->sign() < 0)
            return kStockEntryRefusal;
        // A blank cost stays none, which is different from a typed 0: the sign test lets 0 go on
        // to the money rule.
        if (!form.unitCost.trimmed().isEmpty()) {
            operation.unitCost = Money::tryParseAmount(form.unitCost.trimmed());
            if (!operation.unitCost || operation.unitCost->sign() < 0)
                return kStockCostRefusal;
            if (const QString refusal =
                    refusalOf(*operation.unitCost, NumberRule::money(QStringLiteral("Costo")));
                !refusal.isEmpty())
                return refusal;
        }
        break;
    case StockOperationKind::Adjustment:
        if (notes.isEmpty())
            return kStockReasonRefusal;
        break;
    case StockOperationKind::Loss: {
        // The sign typed does not matter for a loss: 3 and -3 both become -3.
        operation.quantity = -quantity->abs();
        const std::optional<QString> built = lossNotes(form.reason, notes);
        if (!built)
            return kStockLossRefusal;
        operation.notes = *built;
        break;
    }
    }
    return operation;
}

std::optional<Decimal> estimatedLossCost(const QString& quantity, const std::optional<Decimal>& unitCost) {
    const std::optional<Decimal> typed = Money::tryParse(quantity);
    if (!typed || !unitCost)
        return std::nullopt;
    // Uses the absolute quantity as well, so -2 at 1.50 is estimated as 3.00, not as a negative
    // cost.
    return Money::round(typed->abs() * *unitCost);
}

} // namespace verallo
