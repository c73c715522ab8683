/*
 * Turns a sale's figures, times and state into the Spanish text the history shows. Nothing is kept
 * between calls: amounts are written by Money, and times are turned to local time before a date or
 * hour is taken from them. Longer texts build on shorter ones, and a badge takes two steps,
 * saleStatusOf to pick the state and saleStatusLabel to word it.
 */
#include "features/sales/data/sale_texts.h"

#include "core/money/money.h"
#include "core/time/spanish_dates.h"

namespace verallo {

QString saleLineText(const SaleItemRow& item) {
    QString text = Money::qty(item.quantity) + QStringLiteral(" × ") + item.name;
    if (item.returned > Decimal(0))
        text += QStringLiteral("  (devuelto ") + Money::qty(item.returned) + QLatin1Char(')');
    return text;
}

QString saleLineTotal(const SaleItemRow& item) {
    return Money::amount(item.lineTotal) + QLatin1Char(' ') + Money::baseCurrencyLabel();
}

QString saleTotalText(const SaleRow& sale) {
    return Money::cup(sale.keptTotal());
}

QString saleReturnedText(const SaleRow& sale) {
    // The minus is put in front of a positive value here, so 250 returned reads as −250.
    return QStringLiteral("−") + Money::cup(sale.returnedValue());
}

QString saleUsdLine(const SaleRow& sale) {
    if (!sale.totalUsd)
        return QStringLiteral("Sin tasa registrada");
    // A dollar total without a rate still gets the full line, with the rate written as 0.
    return Money::usd(sale.totalUsd) + QStringLiteral(" · tasa ") +
           Money::cup(sale.rate.value_or(Decimal(0))) +
           (sale.manualRate ? QStringLiteral(" (manual)") : QStringLiteral(" (elTOQUE)"));
}

QString saleDayLabel(const QDateTime& at) {
    return spanishLongDay(at.toLocalTime().date());
}

QString saleDayHeader(const QDateTime& at) {
    QString label = saleDayLabel(at);
    // An empty label has no first character to index.
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

QString saleTime(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString saleWhen(const QDateTime& at, const QDate& today) {
    // Both days must be local dates: 02:00 UTC on the 4th is still the 3rd in a zone five hours
    // behind.
    const QDate day = at.toLocalTime().date();
    return (day == today ? QStringLiteral("Hoy") : spanishShortDay(day)) + QStringLiteral(" · ") +
           saleTime(at);
}

QString saleCountText(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

QString unsentSalesText(int count) {
    return count == 1 ? QStringLiteral("1 venta sin enviar")
                      : QString::number(count) + QStringLiteral(" ventas sin enviar");
}

QString saleTitle(const SaleRow& sale) {
    return QStringLiteral("Venta N.º ") + sale.numberText();
}

SaleStatus saleStatusOf(const SaleRow& sale) {
    // The order decides: a cancelled sale that was never paid is Cancelled, not Pending.
    if (sale.cancelled)
        return SaleStatus::Cancelled;
    if (sale.undone)
        return SaleStatus::Undone;
    return sale.paymentPending ? SaleStatus::Pending : SaleStatus::Collected;
}

QString saleStatusLabel(SaleStatus status) {
    switch (status) {
    case SaleStatus::Cancelled:
        return QStringLiteral("Anulada");
    case SaleStatus::Undone:
        return QStringLiteral("Deshecha");
    case SaleStatus::Pending:
        return QStringLiteral("Por cobrar");
    case SaleStatus::Collected:
        break;
    }
    return QStringLiteral("Cobrada");
}

} // namespace verallo
