/*
 * Answers fixed questions about export kinds and formats: their listing order, Spanish wording,
 * file extension, media type and which choices are open. The functions keep no changing state and
 * can be called in any order. exportFormatFor may overrule a picked format, so code that writes a
 * file should take its format from there before asking for the extension and media type.
 */
#include "features/exports/data/export_kinds.h"

namespace verallo {

// Built on the first call and shared by later ones; callers get a reference, not a copy.
const QList<ExportKind>& exportKinds() {
    static const QList<ExportKind> kinds = {ExportKind::sales,    ExportKind::products, ExportKind::inventory,
                                            ExportKind::expenses, ExportKind::report,   ExportKind::ipv};
    return kinds;
}

const QList<ExportFormat>& exportFormats() {
    static const QList<ExportFormat> formats = {ExportFormat::xlsx, ExportFormat::csv, ExportFormat::pdf};
    return formats;
}

QString exportTitle(ExportKind kind) {
    switch (kind) {
    case ExportKind::sales:
        return QStringLiteral("Ventas");
    case ExportKind::products:
        return QStringLiteral("Productos");
    case ExportKind::inventory:
        return QStringLiteral("Inventario");
    case ExportKind::expenses:
        return QStringLiteral("Gastos");
    case ExportKind::report:
        return QStringLiteral("Reporte");
    case ExportKind::ipv:
        return QStringLiteral("IPV");
    }
    // Reached only by a value outside the enum; with no default above, compilers can warn when a
    // new kind has no title.
    return QString();
}

QString exportKindLabel(ExportKind kind) {
    switch (kind) {
    case ExportKind::report:
        return QStringLiteral("Reporte del período");
    case ExportKind::ipv:
        return QStringLiteral("IPV (Informe de punto de venta)");
    // The other four kinds use their title as the label, so a new kind lands here without a
    // warning.
    default:
        return exportTitle(kind);
    }
}

bool exportUsesPeriod(ExportKind kind) {
    return kind != ExportKind::products && kind != ExportKind::inventory;
}

bool exportOpenToSellers(ExportKind kind) {
    return kind == ExportKind::sales || kind == ExportKind::products;
}

ExportFormat exportFormatFor(ExportKind kind, ExportFormat chosen) {
    // Picking xlsx for the report still gives pdf; for sales it gives xlsx.
    return kind == ExportKind::report ? ExportFormat::pdf : chosen;
}

QString exportExtension(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::csv:
        return QStringLiteral("csv");
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    }
    return QString();
}

QString exportMimeType(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    case ExportFormat::csv:
        return QStringLiteral("text/csv");
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    }
    return QString();
}

QString exportFormatLabel(ExportFormat format) {
    switch (format) {
    case ExportFormat::xlsx:
        return QStringLiteral("Excel");
    case ExportFormat::csv:
        return QStringLiteral("CSV");
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    }
    return QString();
}

} // namespace verallo
