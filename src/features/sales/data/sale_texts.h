#pragma once

#include "features/sales/data/sale_row.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace verallo {

// How the history writes a sale's figures and times. Times are shown in the device's local time.

// "2 × Café" and, when some was returned, "  (devuelto 1)".
QString saleLineText(const SaleItemRow& item);
// The line total as "1.250 CUP".
QString saleLineTotal(const SaleItemRow& item);
// What the sale counts for, returns taken off, as "1.250 CUP": the figure its tile, detail and row show.
QString saleTotalText(const SaleRow& sale);
// "Devuelto", and the value of what came back as "−250 CUP"; shown only when something did.
inline const QString kReturnedLabel = QStringLiteral("Devuelto");
QString saleReturnedText(const SaleRow& sale);
// "Sin tasa registrada" without a dollar total; else "2,50 USD · tasa 410 CUP" and " (manual)" or
// " (elTOQUE)".
QString saleUsdLine(const SaleRow& sale);
// "lunes 3 de noviembre".
QString saleDayLabel(const QDateTime& at);
// The day label with a capital first letter, as the list's day headers show it.
QString saleDayHeader(const QDateTime& at);
// "HH:mm".
QString saleTime(const QDateTime& at);
// "Hoy · 14:05" on `today`, else "3 nov · 14:05".
QString saleWhen(const QDateTime& at, const QDate& today);
// "1 venta", "5 ventas".
QString saleCountText(int count);
// "1 venta sin enviar", "5 ventas sin enviar".
QString unsentSalesText(int count);
// "Venta N.º 12" (the detail's header, the table row's accessible name).
QString saleTitle(const SaleRow& sale);

// The state a sale's badge shows.
enum class SaleStatus { Cancelled, Undone, Pending, Collected };
SaleStatus saleStatusOf(const SaleRow& sale);
// "Anulada", "Por cobrar", "Cobrada".
QString saleStatusLabel(SaleStatus status);

} // namespace verallo
