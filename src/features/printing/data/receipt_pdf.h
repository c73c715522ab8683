#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

namespace verallo {

struct Receipt;

// The receipt's ticket rows as a PDF in Inter: on "58" or "80" mm paper one page as long as the ticket, on
// "a4" a 100 mm column centred at the top of the page. Any other paper prints as "80".
QByteArray receiptPdf(const Receipt& receipt, const QString& paper = QStringLiteral("80"));

// The same rows drawn as text on `device` (a printer): scaled to fill its printable width, going on over
// further sheets, between rows, when the ticket is longer than one. Raises StateError("PRINTER_FAILED") when
// the device cannot be opened.
void paintReceipt(QPagedPaintDevice& device, const Receipt& receipt, const QString& paper);

// The PDF on 80 mm paper of a sale row of the history; raises like saleReceipt.
QByteArray saleReceiptPdf(const Json& saleRow, const QString& businessName);

} // namespace verallo
