/*
 * Turns the cost, quantity and prices of a received line into the short texts shown under it.
 * costNotice() works from its input alone and builds two independent parts: the cost change, with
 * margin and suggested price on a rise, and the new average cost. Comparisons that decide a
 * wording use products or exact fractions, while the figures shown go through quotient() and are
 * then rounded. takeSuggestion() holds the only memory between calls, in a variable the caller
 * owns.
 */
#include "features/inventory/data/cost_notice.h"

#include "core/money/money.h"

namespace verallo {

namespace {

// Exact while the quotient has a finite decimal form; otherwise cut to 6 decimals.
Decimal quotient(const Decimal& numerator, const Decimal& denominator) {
    // For example 5 / 4 stays 1.25, while 1 / 3 becomes 0.333333.
    const Decimal exact = numerator / denominator;
    return exact.hasFiniteExpansion() ? exact : exact.truncate(6);
}

bool positive(const std::optional<Decimal>& value) {
    return value && value->sign() > 0;
}

} // namespace

QString percentChangeText(const Decimal& change) {
    // The sign comes from the unrounded change, so 0.04 reads "+0,0 %".
    QString text = change.round(1).toFixed(1).replace(QLatin1Char('.'), QLatin1Char(','));
    return (change.sign() > 0 ? QStringLiteral("+") : QString()) + text + QStringLiteral(" %");
}

CostNotice costNotice(const CostNoticeInput& input) {
    CostNotice notice;
    // Also keeps c0 from being zero in the divisions below. An unknown or zero cost gives an empty
    // notice, without the average.
    if (!positive(input.previousCost) || !positive(input.newCost))
        return notice;
    const Decimal& c0 = *input.previousCost;
    const Decimal& c1 = *input.newCost;
    const Decimal& d = input.salePrice;
    const Decimal& p0 = input.priceBefore ? *input.priceBefore : d;
    // From 10 to 12 this is 2 * 100 / 10 = 20, a rise; from 200 to 201 it is 0.5, which gives no
    // change text but can still give an average.
    const Decimal change = quotient((c1 - c0) * Decimal(100), c0);

    if (change <= Decimal(-1)) {
        notice.change = CostNotice::Change::Cheaper;
        notice.changeText =
            QStringLiteral("Compraste más barato (") + percentChangeText(change) + QLatin1Char(')');
    } else if (change >= Decimal(1)) {
        notice.change = CostNotice::Change::Dearer;
        QString text = QStringLiteral("Antes pagabas ") + Money::amount(c0) + QStringLiteral(", ahora ") +
                       Money::amount(c1) + QStringLiteral(" (") + percentChangeText(change) +
                       QStringLiteral(").");
        if (d.sign() > 0) {
            // The margin is a share of the sale price, not of the cost: selling at 15 what costs
            // 12 leaves 3 * 100 / 15 = 20.
            const Decimal margin = quotient((d - c1) * Decimal(100), d).round(0);
            // Exact, before rounding: 32,7 % after 33,3 % has fallen though both read 33 %.
            const bool falls = p0.sign() <= 0 || (d - c1) * p0 < (p0 - c0) * d;
            if (margin.sign() > 0)
                text += QStringLiteral(" Tu precio de venta es ") + Money::amount(d) +
                        (falls ? QStringLiteral(" y tu ganancia baja a ")
                               : QStringLiteral(" y tu ganancia queda en ")) +
                        margin.toString() + QStringLiteral(" %.");
            else
                text += QStringLiteral(" Con tu precio de venta de ") + Money::amount(d) +
                        QStringLiteral(" ya no ganas nada.");
            if (p0 > c0) {
                // The step follows the price before the receipt, so applying a suggestion cannot
                // change it. With cost 10 to 12 and price 15, 12 * 15 / 10 gives 18. With cost 40
                // to 41 and price 60, 2460 / 200 = 12.3 goes up to 13 steps of 5, so 65.
                const Decimal step = p0 < Decimal(50) ? Decimal(1) : Decimal(5);
                // Rounded up on the exact fraction: a cut quotient could fall just under a whole step.
                const Decimal suggested = ((c1 * p0) / (c0 * step)).ceil() * step;
                if (suggested > d) {
                    notice.suggestedPrice = suggested;
                    text += QStringLiteral(" Precio sugerido para mantener tu ganancia: ") +
                            Money::amount(suggested);
                }
            }
        }
        notice.changeText = text;
    }

    const Decimal& a = input.available;
    if (input.costMethod != QStringLiteral("last") && positive(input.quantity) && a.sign() > 0 && c1 != c0) {
        const Decimal& q = *input.quantity;
        // Weighted by quantity: 10 on hand at 10 and 5 received at 13 give 165 / 15 = 11.
        const Decimal average = quotient(a * c0 + q * c1, a + q).round(2);
        notice.averageText = QStringLiteral("Costo promedio nuevo: ") + Money::cup(average);
    }
    return notice;
}

bool takeSuggestion(std::optional<Decimal>& last, const std::optional<Decimal>& now) {
    // Going from none to 18 gives the cue, 18 again does not, and neither does losing the
    // suggestion; 18 coming back after that gives it again.
    if (last == now)
        return false;
    last = now;
    return now.has_value();
}

} // namespace verallo
