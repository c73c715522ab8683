#pragma once

#include "app/ui/date_range_picker.h"
#include "core/state/state.h"
#include "features/reports/data/period.h"
#include "features/team/data/commissions.h"
#include "features/team/ui/salary_section_flow.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace verallo {

// The commissions screen's own choice of period, in the order its chips show them.
enum class CommissionPick { week, month, lastMonth, range };

// The commissions screen without widgets: the period chosen (this week at first), the report of that
// period, the summary to share and the change of a seller's percentage.
class CommissionsFlow : public QObject {
    Q_OBJECT
public:
    enum class Block { Loading, Error, Data };

    // `today` is the shop's.
    CommissionsFlow(ProviderContainer& container, QDate today, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    CommissionPick pick() const { return m_pick; }
    const Period& period() const { return m_period; }
    // "Esta semana", "Este mes", "Mes pasado", "Rango".
    static QString pickLabel(CommissionPick pick);

    // The week, this month or last month of `today`; a range is chosen with chooseRange.
    void choose(CommissionPick pick, const QDate& today);
    // What the range picker offers: from the first day it knows to `today`, showing the current period.
    DateRangeSpec rangeSpec(const QDate& today) const;
    // Takes the range the picker gave, or refuses it with the text to show (a range of more than a year).
    std::optional<QString> chooseRange(const DateRange& range);

    Block block() const;
    // The friendly text of a failed report and how to try again.
    QString errorText() const;
    // The rows of the report shown (the previous ones while it reloads).
    QList<CommissionRow> rows() const;
    // What "Compartir resumen por WhatsApp" hands on.
    QString summary() const;

    // The pull: the report of the period and the salary status again.
    void reload();
    // The prefilled percentage of the edit dialog.
    static QString percentText(const CommissionRow& row);
    // Sets `row`'s seller's percentage to what was typed; every period's report is then read again.
    QCoro::Task<SalaryWriteOutcome> setPercent(CommissionRow row, QString typed);

signals:
    void changed();

private:
    void subscribe();

    ProviderContainer& m_container;
    CommissionPick m_pick = CommissionPick::week;
    Period m_period;
    std::vector<ProviderSubscription> m_subscriptions;
};

} // namespace verallo
