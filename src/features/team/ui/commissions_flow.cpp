/*
 * Holds the state behind the commissions screen: which period is picked, and live subscriptions to
 * that period's report and to the membership. Choosing a period replaces the subscriptions and
 * emits changed(); the readers (block, rows, errorText, summary) then look the current values up
 * in the container, so no copy of the report is kept here. Writing a percentage goes through the
 * repository and, once accepted, invalidates the reports, which brings the new figures back along
 * the same path.
 */
#include "features/team/ui/commissions_flow.h"

#include "app/errors/friendly_error.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "features/reports/ui/period_selector.h"
#include "features/team/data/team_repository.h"

namespace verallo {

CommissionsFlow::CommissionsFlow(ProviderContainer& container, QDate today, QObject* parent)
    : QObject(parent), m_container(container), m_period(Period::week(today)) {
    // The changed() sent from here reaches nobody, as no one can be connected yet; an owner has to
    // draw its first state itself.
    subscribe();
}

QString CommissionsFlow::pickLabel(CommissionPick pick) {
    switch (pick) {
    case CommissionPick::week:
        return QStringLiteral("Esta semana");
    case CommissionPick::month:
        return QStringLiteral("Este mes");
    case CommissionPick::lastMonth:
        return QStringLiteral("Mes pasado");
    case CommissionPick::range:
        break;
    }
    return QStringLiteral("Rango");
}

void CommissionsFlow::choose(CommissionPick pick, const QDate& today) {
    switch (pick) {
    case CommissionPick::week:
        m_period = Period::week(today);
        break;
    case CommissionPick::month:
        m_period = Period::month(today);
        break;
    case CommissionPick::lastMonth:
        // Steps back from the first of the month, a day that exists in each month: 31 March
        // becomes 1 March, then 1 February. In January it lands on 1 December of the year before.
        m_period = Period::month(QDate(today.year(), today.month(), 1).addMonths(-1));
        break;
    case CommissionPick::range:
        // A range needs its days first, so neither the pick nor the period changes here.
        return;
    }
    m_pick = pick;
    subscribe();
}

DateRangeSpec CommissionsFlow::rangeSpec(const QDate& today) const {
    return customRangeSpec(m_period, today);
}

// The range is checked before anything is assigned, so a refused one leaves the pick, the period
// and the subscriptions as they were.
std::optional<QString> CommissionsFlow::chooseRange(const DateRange& range) {
    const std::optional<Period> custom = customPeriodOf(range);
    if (!custom)
        return kCustomRangeTooLong;
    m_pick = CommissionPick::range;
    m_period = *custom;
    subscribe();
    return std::nullopt;
}

void CommissionsFlow::subscribe() {
    // The report of the period left goes once nothing listens to it.
    m_subscriptions.clear();
    m_subscriptions.push_back(
        m_container.listen(commissionReportProvider(m_period), [this](const auto&) { emit changed(); }));
    m_subscriptions.push_back(
        m_container.listen(membershipProvider, [this](const auto&) { emit changed(); }));
    // Announced here as well as from the listeners, because the pick and the period have changed
    // even if the new report has nothing to say yet.
    emit changed();
}

CommissionsFlow::Block CommissionsFlow::block() const {
    const AsyncValue<QList<CommissionRow>> report = m_container.read(commissionReportProvider(m_period));
    // A settled error wins over rows kept from before. While a retry runs, the error is passed
    // over: the block is Data if old rows remain, otherwise Loading.
    if (report.hasError() && !report.isLoading())
        return Block::Error;
    if (!report.hasValue())
        return Block::Loading;
    return Block::Data;
}

QString CommissionsFlow::errorText() const {
    const AsyncValue<QList<CommissionRow>> report = m_container.read(commissionReportProvider(m_period));
    if (!report.hasError())
        return {};
    return friendlyError(report.error()) + QStringLiteral("\nDesliza hacia abajo para reintentar.");
}

// An empty list can mean no sellers or no report yet; block() tells the two apart.
QList<CommissionRow> CommissionsFlow::rows() const {
    return m_container.read(commissionReportProvider(m_period))
        .valueOrNull()
        .value_or(QList<CommissionRow>{});
}

QString CommissionsFlow::summary() const {
    const std::optional<Membership> membership = loadedMembership(m_container);
    return commissionSummary(membership ? membership->name() : QStringLiteral("mi negocio"), m_period,
                             rows());
}

void CommissionsFlow::reload() {
    m_container.invalidate(commissionReportProvider(m_period));
    m_container.invalidate(salaryStatusProvider);
}

QString CommissionsFlow::percentText(const CommissionRow& row) {
    return Money::qty(row.commissionPct);
}

// Takes the row and the text by value, since the coroutine's frame must own them across the wait.
// Without a loaded membership nothing is sent.
QCoro::Task<SalaryWriteOutcome> CommissionsFlow::setPercent(CommissionRow row, QString typed) {
    const std::optional<Membership> membership = loadedMembership(m_container);
    if (!membership)
        co_return SalaryWriteOutcome{};
    const std::optional<Decimal> percent = Money::tryParse(typed);
    // Both limits are themselves accepted; text that does not parse is refused with the same
    // message.
    if (!percent || *percent < kCommissionMinPct || *percent > kCommissionMaxPct)
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Invalid,
                                     QStringLiteral("Escribe un porcentaje entre 0 y 50.")};
    // The container is held in a local so that nothing after the wait goes through `this`: the
    // flow may be destroyed with its screen while the server answers, and the reports still have
    // to be invalidated.
    ProviderContainer* container = &m_container;
    try {
        co_await container->read(teamRepositoryProvider)
            ->setCommission(membership->businessId(), row.userId, *percent);
    } catch (...) {
        qCInfo(lcSalaries).noquote() << "commission not changed:" << errorLogText(std::current_exception());
        co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Failed,
                                     friendlyError(std::current_exception())};
    }
    invalidateCommissionReports(*container);
    co_return SalaryWriteOutcome{SalaryWriteOutcome::Kind::Saved, {}};
}

} // namespace verallo
