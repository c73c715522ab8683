#pragma once

#include "core/json/json.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/exports/data/export_table.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

namespace verallo {

inline constexpr Millis kMonthlySummaryLimit{20000};

// A calendar month: (year, month 1..12).
using YearMonth = std::pair<int, int>;

// The summary of one month as the server computes it ("monthly_summary", 20 s), for the shop's
// administrator; an empty object for anyone else, and nothing is called. Followed by the membership; no
// offline copy. Dropped when no screen shows the month.
extern const Family<FutureProvider<Json>, YearMonth> monthlySummaryProvider;

// The month a summary opens on: the one before the month of `today` (the shop's date).
YearMonth startingMonth(const QDate& today);
// The month `by` months from `shown`; none when it would lie after the month of `today`.
std::optional<YearMonth> shiftedMonth(const YearMonth& shown, int by, const QDate& today);
// Whether `shown` is the month of `today`, the last one that can be reached.
bool isCurrentMonth(const YearMonth& shown, const QDate& today);

// "febrero 2025".
QString monthName(const YearMonth& month);
// "Resumen del mes febrero 2025": the file's name without its extension, through summaryFileName.
QString monthlyFileBase(const YearMonth& month);
// `text` with each of `/:*?<>|"` made "-", so that no system reads a folder, a drive or a pattern into it.
QString summaryFileName(QString text);

// A count as the server sent it: "3"; "0" when it is missing.
QString countText(const Json& value);
// "3 feb" of a date text ("2025-02-03" or a date-time), as written; empty when it does not read as a date.
QString summaryDay(const Json& value);

// The exported summary: "Resumen del mes <month>", "Concepto" and "Valor", the figures in their fixed order,
// the methods and the weeks in the server's order, the best day only when there is one, then the note (a
// missing one as an empty text) and the disclaimer, neither with a value. FormatException for an amount that
// is not a number.
ExportTable monthlyTable(const Json& summary);

// The fixed line under every summary, on screen and in its files.
inline const QString kMonthlyDisclaimer = QStringLiteral(
    "Resumen informativo con tus propios datos. No sustituye la asesoría de un contador ni la declaración "
    "oficial.");

} // namespace verallo
