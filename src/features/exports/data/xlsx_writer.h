#pragma once

#include "features/exports/data/export_table.h"

#include <QByteArray>
#include <QString>

namespace verallo {

// The table as a one-sheet workbook (Office Open XML): six parts compressed with Deflate, in a fixed order,
// each one line of XML. The headers are a bold first row; numbers are number cells, every other value an
// inline string written as its cell text; an empty cell is left out. Raises StateError when the archive
// cannot be written.
QByteArray toXlsx(const ExportTable& table);

// The worksheet's name for a table titled `title`: its first 31 characters (never half of one), XML-escaped,
// with "\", "/", "?", "*", "[", "]" and ":" made spaces; "Hoja1" when nothing is left.
QString xlsxSheetName(const QString& title);

// The letters of the zero-based column `index`: A..Z, AA..ZZ, AAA...
QString xlsxColumnLetters(int index);

// `text` for XML content or an attribute: "&", "<", ">" and the double quote escaped, control characters
// other than TAB, LF and CR removed.
QString xmlEscaped(const QString& text);

} // namespace verallo
