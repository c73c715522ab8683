/*
 * Reads an administrator's commission report for a period from the server, turns it into rows and
 * words those rows as text to share. buildReport settles the membership first, then makes the call
 * and passes each element to CommissionRow::fromJson. The summary and total functions work on
 * finished rows and hold no state. What the reports share is a revision counter they watch, so
 * invalidating that counter makes them stale together.
 */
#include "features/team/data/commissions.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/team/data/salary_data.h"

namespace verallo {

namespace {

// Bumped to read every period's report again: each report watches it.
const Provider<int> reportsRevisionProvider{"team.commissionsRevision", [](Ref&) {
                                                // The counter is static and so outlives each build
                                                // of the provider: every rebuild gives a number not
                                                // given before, which the watching reports can tell
                                                // from the last one.
                                                static int revision = 0;
                                                return ++revision;
                                            }};

QString money(const Decimal& amount) {
    return Money::cup(amount);
}

// `period` is a reference that is still used after the wait for the membership, so its owner has
// to keep it alive until the call has been made.
QCoro::Task<QList<CommissionRow>> buildReport(Ref& ref, const Period& period) {
    // Only the dependency matters; the number is not used.
    ref.watch(reportsRevisionProvider);
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        throw StateError(QStringLiteral("ADMIN_REQUIRED"));
    const Json answer =
        co_await backend
            ->rpc(QStringLiteral("commission_report"), Json{{"p_business", sstr(membership->businessId())},
                                                            {"p_from", sstr(period.utcStart())},
                                                            {"p_to", sstr(period.utcEnd())}})
            .timeout(kSalaryReadLimit);
    if (!answer.is_array())
        throw FormatException(QStringLiteral("commission_report did not answer a list"));
    QList<CommissionRow> rows;
    for (const Json& row : answer) {
        // One malformed row fails the whole report. Leaving it out would give a total that is too
        // low with no sign of it.
        if (!row.is_object())
            throw FormatException(QStringLiteral("commission_report answered a row that is not an object"));
        rows.append(CommissionRow::fromJson(row));
    }
    co_return rows;
}

} // namespace

CommissionRow CommissionRow::fromJson(const Json& row) {
    CommissionRow read;
    read.userId = jsonTextField(row, "user_id").value_or(QString());
    const Json& name = fieldOrNull(row, "name");
    read.name = name.is_null() ? QString() : jsonText(name);
    read.salesCount = Money::parse(fieldOrNull(row, "sales_count"));
    read.revenueCup = Money::parse(fieldOrNull(row, "revenue_cup"));
    read.commissionPct = Money::parse(fieldOrNull(row, "commission_pct"));
    read.commissionCup = Money::parse(fieldOrNull(row, "commission_cup"));
    return read;
}

QString salesCountText(const Decimal& count) {
    return Money::qty(count) + (count == Decimal(1) ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

Decimal commissionTotal(const QList<CommissionRow>& rows) {
    Decimal total(0);
    for (const CommissionRow& row : rows)
        total += row.commissionCup;
    return total;
}

QString commissionSummary(const QString& businessName, const Period& period,
                          const QList<CommissionRow>& rows) {
    QStringList lines{QStringLiteral("Comisiones · ") + businessName, period.label()};
    // Rows of 0 or less get no line, yet the total below still adds them: with commissions of 120,
    // 0 and -20 there is one line for 120 and the total is 100.
    for (const CommissionRow& row : rows)
        if (row.commissionCup > Decimal(0))
            lines << QStringLiteral("• ") + row.name + QStringLiteral(": ") + money(row.commissionCup) +
                         QStringLiteral(" (") + Money::qty(row.commissionPct) + QStringLiteral(" % de ") +
                         money(row.revenueCup) + QLatin1Char(')');
    lines << QStringLiteral("Total a pagar: ") + money(commissionTotal(rows));
    return lines.join(QLatin1Char('\n'));
}

const Family<FutureProvider<QList<CommissionRow>>, Period> commissionReportProvider{
    "team.commissionReport", buildReport, Lifetime::autoDispose};

void invalidateCommissionReports(ProviderContainer& container) {
    // One invalidation reaches the report of each period, so the caller need not know which
    // periods are in use.
    container.invalidate(reportsRevisionProvider);
}

} // namespace verallo
