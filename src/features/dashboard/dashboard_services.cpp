#include "features/dashboard/dashboard_services.h"

#include "core/async/shared_future.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_client.h"
#include "core/cache/cached_fetch.h"
#include "core/cache/pending_sales.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"
#include "features/products/data/products_providers.h"
#include "features/reports/data/period.h"

#include <algorithm>

namespace verallo {

namespace {

constexpr int kAverageDays = 56;
constexpr int kAverageMostWeeks = 8;
constexpr int kStreakMostDays = 90;

// This user's unsent operations once their list is known, watched; none when this build will be replaced
// (the membership or the list came meanwhile, and the next build reads instead: no request is sent twice).
// A list that cannot be read counts as empty.
QCoro::Task<std::optional<QList<OutboxOp>>> unsentOnceKnown(Ref& ref) {
    if (ref.outdated())
        co_return std::nullopt;
    const AsyncValue<QList<OutboxOp>> unsent = ref.watch(unsyncedOpsProvider);
    if (unsent.isLoading()) {
        // While the list is read (again, when the membership just came) it shows none or the earlier one. The
        // new one reaches this wait just before it is published, and its publication builds this provider
        // again: that build reads with it.
        try {
            co_await ref.watchFuture(unsyncedOpsProvider);
        } catch (...) {
            qCWarning(lcDatabase).noquote()
                << "unsent operations not read:" << errorLogText(std::current_exception());
        }
        co_return std::nullopt;
    }
    co_return unsent.valueOrNull().value_or(QList<OutboxOp>{});
}

// The totals of a fresh or kept answer of today's read: each must be a number or a decimal text.
QList<Decimal> totalsOf(const Json& values) {
    if (!values.is_array())
        throw FormatException(QStringLiteral("Today's sales totals are not a list"));
    QList<Decimal> totals;
    totals.reserve(qsizetype(values.size()));
    for (const Json& value : values)
        totals.append(Money::parse(value));
    return totals;
}

// Every completed sale of the business since `from` (a UTC instant in ISO form), in pages of kTodayPageRows
// in a fixed order, all of it within kTodayLimit.
QCoro::Task<Json> readTodayTotals(BackendClient* backend, QString business, std::string from) {
    Clock& clock = appClock();
    const qint64 deadline = clock.nowMs() + kTodayLimit.count();
    Json values = Json::array();
    for (int offset = 0;; offset += kTodayPageRows) {
        ApiQuery page = backend->from(QStringLiteral("sales")).select(QStringLiteral("total_cup"));
        page.eq(QStringLiteral("business_id"), sstr(business))
            .eq(QStringLiteral("status"), "completed")
            .gte(QStringLiteral("sold_at"), from)
            .order(QStringLiteral("sold_at"))
            .order(QStringLiteral("id"))
            .range(offset, offset + kTodayPageRows - 1);
        const Millis left{std::max<qint64>(1, deadline - clock.nowMs())};
        const std::vector<Json> rows = co_await page.timeout(left, clock);
        for (const Json& row : rows)
            values.push_back(row.value("total_cup", Json()));
        if (int(rows.size()) < kTodayPageRows)
            break;
    }
    co_return values;
}

// What a figure reads with, all watched: the services, the member's business and this user's unsent
// operations. None without a membership, or when this build will be replaced before it could use them.
struct FigureScope {
    BackendClient* backend;
    std::shared_ptr<AppDatabase> db;
    QString business;
    bool admin = false;
    QList<OutboxOp> unsent;
};

QCoro::Task<std::optional<FigureScope>> figureScope(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    std::optional<QList<OutboxOp>> unsent = co_await unsentOnceKnown(ref);
    if (!unsent || !membership)
        co_return std::nullopt;
    co_return FigureScope{backend, std::move(db), membership->businessId(), membership->isAdmin(),
                          std::move(*unsent)};
}

QCoro::Task<std::optional<TodaySummary>> readTodaySummary(Ref& ref) {
    const std::optional<FigureScope> scope = co_await figureScope(ref);
    if (!scope)
        co_return std::nullopt;
    BackendClient* backend = scope->backend;
    const std::shared_ptr<AppDatabase>& db = scope->db;
    const QList<OutboxOp>& unsent = scope->unsent;
    const QDateTime day = businessWall(businessNow().date());
    const QString business = scope->business;
    const std::string from = sstr(utcIsoText(businessUtc(day)));
    const Cached<QList<Decimal>> totals = co_await cachedFetchParsed<QList<Decimal>>(
        *db, todayKey(business, day.date()),
        [backend, business, from] { return readTodayTotals(backend, business, from); }, totalsOf);
    TodaySummary summary;
    for (const Decimal& total : totals.value)
        summary.total += total;
    summary.count = int(totals.value.size());
    const PendingSales queued = pendingSales(unsent, day, day.addDays(1));
    summary.count += queued.count;
    summary.total += queued.total;
    summary.savedAt = totals.savedAt;
    co_return summary;
}

SharedFuture<Json> startCall(BackendClient* backend, const char* procedure, Json params, Millis limit) {
    return SharedFuture<Json>::start(
        backend->rpc(QString::fromLatin1(procedure), std::move(params)).timeout(limit));
}

QCoro::Task<Json> readDashboardAnswers(BackendClient* backend, QString business, QDate from, Period month,
                                       QDate tomorrow) {
    const Json params{{"p_business", sstr(business)},
                      {"p_from", sstr(utcIsoText(businessUtc(businessWall(from))))},
                      {"p_to", sstr(utcIsoText(businessUtc(businessWall(tomorrow))))},
                      {"p_granularity", "day"}};
    const Json top{{"p_business", sstr(business)},
                   {"p_from", sstr(month.utcStart())},
                   {"p_to", params["p_to"]},
                   {"p_limit", kDashboardTopProducts}};
    // Both are under way before either is awaited; started together, their limits end together.
    const SharedFuture<Json> report = startCall(backend, "sales_report", params, kDashboardLimit);
    const SharedFuture<Json> best = startCall(backend, "top_products", top, kDashboardLimit);
    Json answers = Json::array();
    answers.push_back(co_await report);
    answers.push_back(co_await best);
    co_return answers;
}

// The stored or fresh pair of answers as the dashboard shows it, without the unsent sales.
DashboardReport reportOf(const Json& answers, const Period& week, const Period& month) {
    if (!answers.is_array() || answers.size() != 2)
        throw FormatException(QStringLiteral("The dashboard's answers are not a pair"));
    const QList<ReportRow> rows = reportRowsOf(answers[0]);
    QList<ReportRow> weekRows, monthRows;
    for (const ReportRow& row : rows) {
        if (row.period.date() >= week.start())
            weekRows.append(row);
        if (row.period.date() >= month.start())
            monthRows.append(row);
    }
    DashboardReport report;
    report.week = ReportTotals(weekRows);
    report.month = ReportTotals(monthRows);
    report.topProducts = topProductsOf(answers[1]);
    return report;
}

QCoro::Task<std::optional<DashboardReport>> readDashboardReport(Ref& ref) {
    const std::optional<FigureScope> scope = co_await figureScope(ref);
    if (!scope)
        co_return std::nullopt;
    BackendClient* backend = scope->backend;
    const QList<OutboxOp>& unsent = scope->unsent;
    const QDate today = businessNow().date();
    const Period week = Period::week(today);
    const Period month = Period::month(today);
    const QDate from = std::min(week.start(), month.start());
    const QDate tomorrow = today.addDays(1);
    const QString business = scope->business;
    Cached<DashboardReport> read = co_await cachedFetchParsed<DashboardReport>(
        *scope->db, dashboardKey(business, tomorrow),
        [backend, business, from, month, tomorrow] {
            return readDashboardAnswers(backend, business, from, month, tomorrow);
        },
        [week, month](const Json& answers) { return reportOf(answers, week, month); });
    DashboardReport report = std::move(read.value);
    // The whole periods: a sale queued for later today, or timed later in the week, still belongs to them.
    report.week = report.week.withPending(pendingSales(unsent, week.startWall(), week.endWall()));
    report.month = report.month.withPending(pendingSales(unsent, month.startWall(), month.endWall()));
    report.savedAt = read.savedAt;
    co_return report;
}

QCoro::Task<std::optional<Decimal>> readWeekdayAverage(Ref& ref) {
    // Read again as today's summary is: a sale sent moves the figures the average is compared with.
    const std::optional<FigureScope> scope = co_await figureScope(ref);
    if (!scope || !scope->admin)
        co_return std::nullopt;
    BackendClient* backend = scope->backend;
    const QDate today = businessNow().date();
    const QDate start = today.addDays(-kAverageDays);
    try {
        const Json answer = co_await backend
                                ->rpc(QStringLiteral("sales_report"),
                                      Json{{"p_business", sstr(scope->business)},
                                           {"p_from", sstr(utcIsoText(businessUtc(businessWall(start))))},
                                           {"p_to", sstr(utcIsoText(businessUtc(businessWall(today))))},
                                           {"p_granularity", "day"}})
                                .timeout(kWeekdayAverageLimit);
        co_return weekdayAverage(reportRowsOf(answer), today);
    } catch (...) {
        // No average is shown as "no goal yet": the dashboard has nothing better to say without it.
        qCInfo(lcNetwork).noquote() << "weekday average not read:" << errorLogText(std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace

QString todayKey(const QString& businessId, const QDate& day) {
    return QStringLiteral("today:") + businessId + QLatin1Char(':') + zonelessMidnightText(day);
}

QString dashboardKey(const QString& businessId, const QDate& tomorrow) {
    return QStringLiteral("dash:") + businessId + QLatin1Char(':') + zonelessMidnightText(tomorrow);
}

const FutureProvider<std::optional<TodaySummary>> todaySummaryProvider{"dashboard.todaySummary",
                                                                       readTodaySummary};

const FutureProvider<std::optional<DashboardReport>> dashboardReportProvider{
    "dashboard.report", readDashboardReport, Lifetime::autoDispose};

const FutureProvider<std::optional<Decimal>> weekdayAverageProvider{
    "dashboard.weekdayAverage", readWeekdayAverage, Lifetime::autoDispose};

std::optional<Decimal> weekdayAverage(const QList<ReportRow>& rows, const QDate& today) {
    if (rows.isEmpty())
        return std::nullopt;
    QDate earliest = rows.first().period.date();
    for (const ReportRow& row : rows)
        earliest = std::min(earliest, row.period.date());
    const int weeks = int(std::clamp<qint64>(earliest.daysTo(today) / 7, 0, kAverageMostWeeks));
    if (weeks < 2)
        return std::nullopt;
    Decimal sum;
    for (const ReportRow& row : rows)
        if (row.period.date().dayOfWeek() == today.dayOfWeek())
            sum += row.revenueCup;
    if (sum.sign() <= 0)
        return std::nullopt;
    const Decimal average = sum / Decimal(weeks);
    return average.hasFiniteExpansion() ? average : average.truncate(2);
}

std::optional<int> dayGoalPercent(const Decimal& total, const std::optional<Decimal>& average) {
    if (!average || average->sign() <= 0)
        return std::nullopt;
    Decimal ratio = total / *average;
    if (!ratio.hasFiniteExpansion())
        ratio = ratio.truncate(4);
    return static_cast<int>((ratio * Decimal(100)).round(0).toInt64());
}

int sellingStreak(const QSet<QDate>& days, const QDate& today) {
    QDate day = days.contains(today) ? today : today.addDays(-1);
    int streak = 0;
    int gap = 0;
    for (int examined = 0; examined < kStreakMostDays; ++examined, day = day.addDays(-1)) {
        if (days.contains(day)) {
            ++streak;
            gap = 0;
        } else if (++gap >= 2) {
            break;
        }
    }
    return streak;
}

} // namespace verallo
