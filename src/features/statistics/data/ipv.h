#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"

#include <QDate>
#include <QString>

#include <vector>

namespace verallo {

// The first day the daily report goes back to: neither the arrows nor the picker go before it.
inline const QDate kIpvFirstDay(2024, 1, 1);

// The daily point-of-sale report of one business day ("ipv_report" of that day), straight from the server:
// it needs the connection. Empty without a membership. Read again when the number of this user's operations
// waiting to be sent changes; dropped when no screen shows the day.
extern const Family<FutureProvider<std::vector<Json>>, QDate> ipvProvider;

// The four figures above the table, as exact sums of the rows.
struct IpvTotals {
    Decimal sold;
    Decimal salesCost;
    Decimal grossProfit;
    Decimal waste;

    bool operator==(const IpvTotals& other) const = default;
};
// A missing amount reads as 0; one that is not a number raises FormatException.
IpvTotals ipvTotals(const std::vector<Json>& rows);

// The day before `day`, never before kIpvFirstDay; the day after, never after `today`.
QDate ipvPreviousDay(const QDate& day);
QDate ipvNextDay(const QDate& day, const QDate& today);
// Where the picker opens: `day` within kIpvFirstDay..today.
QDate ipvPickerStart(const QDate& day, const QDate& today);

// "Miércoles 5 de marzo 2025": the day row's text.
QString ipvDayTitle(const QDate& day);
// "5 de marzo 2025", the files' subtitle; "IPV 05-03-2025", their base name.
QString ipvSubtitle(const QDate& day);
QString ipvFileBase(const QDate& day);

} // namespace verallo
