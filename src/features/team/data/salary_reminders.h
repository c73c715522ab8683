#pragma once

#include "core/state/state.h"
#include "features/team/data/salary_data.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>

namespace verallo {

class AppDatabase;
class SystemNotifier;

// Replaces the business's scheduled salary reminders with one at 09:00 the day before and one at 09:00 on the
// pay day of every member with a cadence, a pay date and an amount. The days are calendar days (never "minus
// 24 hours": Cuba's clocks jump at midnight). Of the pending reminders only those this device scheduled
// for this business earlier are withdrawn, so another business's reminders stay; the new ids are then
// recorded for the next time.
QCoro::Task<> scheduleSalaryAlarms(SystemNotifier& notifier, AppDatabase& db, QString businessId,
                                   QList<SalaryStatus> rows);

// The administrator's salary reminders for one business: each check reads the salary status, schedules the
// reminders again and shows at once, once per member and pay date, each salary that is due. A check that
// fails changes nothing further and leaves a log line; the next one tries again.
class SalaryReminders : public std::enable_shared_from_this<SalaryReminders> {
public:
    SalaryReminders(QString businessId, BackendClient& backend, std::shared_ptr<AppDatabase> db,
                    SystemNotifier& notifier);

    const QString& businessId() const { return m_businessId; }
    // Starts a check without waiting for it; nothing while one runs or after dispose.
    void check();
    // The same, for whoever must know when it ended.
    QCoro::Task<> runCheck();
    bool isRunning() const { return m_running; }
    // The provider that made it was replaced: a check under way stops at its next step.
    void dispose() { m_disposed = true; }

private:
    QCoro::Task<> checkSteps();

    QString m_businessId;
    BackendClient& m_backend;
    std::shared_ptr<AppDatabase> m_db;
    SystemNotifier& m_notifier;
    bool m_running = false;
    bool m_disposed = false;
};

// The reminders of the current business while the user runs it, and nothing otherwise (reminders scheduled
// earlier then stay as they are). Built again, with a check at once, when the business or the administrator
// role changes and when invalidated (after a salary or a payment is saved). The root keeps it alive for the
// whole run.
extern const Provider<std::shared_ptr<SalaryReminders>> salaryReminderProvider;

// The check at each return of the program to the foreground.
void checkSalaryRemindersOnResume(ProviderContainer& container);

} // namespace verallo
