#pragma once

#include "features/exports/data/export_table.h"

#include <QByteArray>

namespace verallo {

// The table as CSV for a Spanish spreadsheet: UTF-8 after a byte-order mark, ";" between fields, a line per
// row ending in LF (the last one too), the header line first. A number has "," before its decimals and no
// grouping; a text that a spreadsheet would take for a formula (it starts with "=", "+", "-", "@", a TAB or a
// CR) gets an apostrophe in front; a field holding ";", a double quote, LF or CR is quoted, its quotes
// doubled.
QByteArray toCsv(const ExportTable& table);

} // namespace verallo
