#pragma once

#include "features/exports/data/export_table.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace verallo {

// The two font files of an exported PDF: its text and its bold text.
struct PdfFontFiles {
    QString regular = QStringLiteral(":/assets/fonts/Inter-Regular.otf");
    QString semiBold = QStringLiteral(":/assets/fonts/Inter-SemiBold.otf");
};

// The families the renderer draws with, once the files are read and registered.
struct PdfFonts {
    QString regular;
    QString semiBold;
};

// Reads both files (every time: a font that has gone is a failure of this document, not of a later one) and
// registers each with the font database the first time it is seen. StateError "FONT_MISSING" when one cannot
// be read or is not a font. On the UI thread.
PdfFonts loadPdfFonts(const PdfFontFiles& files = {});

// The table as a printable A4 document, landscape from 9 columns: on every page the business name, the
// title " · " the subtitle, the table's blue header row and the footer "Verallo · generado el …" with
// "Página n de N"; data rows striped from the second one on, columns of numbers (and empty cells only)
// right-aligned; "Sin datos en este período." for a table without rows. `generatedAt` is the local time the
// footer names. Synchronous and safe on a worker thread once the fonts are loaded; StateError when the
// document cannot be written.
QByteArray renderPdf(const ExportTable& table, const QString& businessName, const QString& subtitle,
                     const QDateTime& generatedAt, const PdfFonts& fonts);

// The same document, the fonts loaded first and the pages laid out and drawn on a worker thread, the footer
// dated now (local time of the application's clock). Raises what loadPdfFonts and renderPdf raise.
QCoro::Task<QByteArray> toPdf(ExportTable table, QString businessName, QString subtitle,
                              PdfFontFiles files = {});

// A number as the document writes it: "." between thousands, "," before at most two decimals, rounded half
// away from zero on its decimal value (1.005 gives "1,01"), no decimals when whole ("12").
QString pdfNumberText(const ExportCell& cell);

// Whether column `column` is right-aligned: the table has rows and that cell of every row is a number or
// empty.
bool isNumericColumn(const ExportTable& table, int column);

} // namespace verallo
