#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "features/reports/data/period.h"

#include <QList>
#include <QString>

namespace verallo {

// What one seller earned in commission over a period, as the server computed it from their sales net of
// returns and their percentage.
struct CommissionRow {
    QString userId;
    QString name;
    Decimal salesCount;
    // In the base currency.
    Decimal revenueCup;
    // 0 to 50.
    Decimal commissionPct;
    Decimal commissionCup;

    // FormatException for a figure that is not a number; a missing one counts as 0.
    static CommissionRow fromJson(const Json& row);
    bool operator==(const CommissionRow&) const = default;
};

// The percentages an administrator may give, both ends included.
inline const Decimal kCommissionMinPct{0};
inline const Decimal kCommissionMaxPct{50};

// "1 venta", "0 ventas", "2 ventas".
QString salesCountText(const Decimal& count);
// The sum of every row's commission.
Decimal commissionTotal(const QList<CommissionRow>& rows);
// The text the administrator shares: the business, the period, each seller who earned a commission and the
// total of all rows, one per line.
QString commissionSummary(const QString& businessName, const Period& period,
                          const QList<CommissionRow>& rows);

// The commissions of a period ("commission_report", 20 s) for an administrator, in the server's order;
// StateError "ADMIN_REQUIRED" for anybody else. Not kept offline.
extern const Family<FutureProvider<QList<CommissionRow>>, Period> commissionReportProvider;
// Makes every period's report read again when it is next shown (after a percentage changed).
void invalidateCommissionReports(ProviderContainer& container);

} // namespace verallo
