#pragma once

#include <QList>
#include <QString>

namespace verallo {

// What can be exported, in the order the export screen lists it.
enum class ExportKind { sales, products, inventory, expenses, report, ipv };

// The file formats, in the order the export screen offers them.
enum class ExportFormat { xlsx, csv, pdf };

const QList<ExportKind>& exportKinds();
const QList<ExportFormat>& exportFormats();

// The table's title: "Ventas", "Productos", "Inventario", "Gastos", "Reporte", "IPV".
QString exportTitle(ExportKind kind);
// The screen's label: "Ventas", …, "Reporte del período", "IPV (Informe de punto de venta)".
QString exportKindLabel(ExportKind kind);
// Sales, expenses, the report and the IPV cover a period; products and inventory are as they stand.
bool exportUsesPeriod(ExportKind kind);
// The members who are not administrators export only the sales and the products.
bool exportOpenToSellers(ExportKind kind);
// The format a kind is written in when `chosen` is picked: the report is always a PDF.
ExportFormat exportFormatFor(ExportKind kind, ExportFormat chosen);

// "xlsx", "csv", "pdf".
QString exportExtension(ExportFormat format);
QString exportMimeType(ExportFormat format);
// "Excel", "CSV", "PDF".
QString exportFormatLabel(ExportFormat format);

} // namespace verallo
