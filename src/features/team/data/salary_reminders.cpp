/*
 * Turns the salary status of a business into two kinds of notice: alarms scheduled for later and
 * notifications shown at once. The provider builds a checker for an administrator and starts a
 * check, which fetches the rows, replaces the scheduled alarms and then shows what is due. Two
 * records in the local database carry state between runs: the ids scheduled last time, and a mark
 * for each due salary already shown. Scheduling comes before showing, so a failure there leaves
 * the due salaries for a later check.
 */
#include "features/team/data/salary_reminders.h"

#include "core/async/fire_and_forget.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/notifications/system_notifier.h"
#include "core/providers.h"
#include "features/notices/data/notice_center.h"
#include "features/team/team_keys.h"

#include <QSet>

#include <vector>

namespace verallo {

namespace {

// Opens with the full stop because the sentences it is appended to end without one.
const QString kRegister = QStringLiteral(". Regístralo en Más → Salario y comisiones.");
constexpr int kReminderHour = 9;

struct Alarm {
    int id;
    QString title;
    QString body;
    QDate day;
};

// The reminders the rows ask for, in row order.
std::vector<Alarm> alarmsOf(const QString& businessId, const QList<SalaryStatus>& rows) {
    std::vector<Alarm> alarms;
    for (const SalaryStatus& row : rows) {
        // The date goes into the ids and the amount into the text, and both are dereferenced
        // below, so a row lacking either gets no alarm.
        if (!row.payEvery || !row.nextPayDate || !row.salaryAmount)
            continue;
        const std::optional<QDate> payDay = row.payDate();
        if (!payDay)
            continue;
        const QString member = row.name + QStringLiteral(" (") + Money::amount(*row.salaryAmount) +
                               QLatin1Char(' ') + row.salaryCurrency + QLatin1Char(')');
        // Both ids are made from the pay date's text, and only the flag tells them apart. For
        // "2025-03-01" this alarm falls on 2025-02-28 and the next one on 2025-03-01.
        alarms.push_back(Alarm{salaryReminderId(businessId, row.userId, *row.nextPayDate, true),
                               QStringLiteral("Mañana toca pagar salario"),
                               QStringLiteral("Mañana toca pagar a ") + member + kRegister,
                               payDay->addDays(-1)});
        alarms.push_back(Alarm{salaryReminderId(businessId, row.userId, *row.nextPayDate, false),
                               QStringLiteral("Hoy toca pagar salario"),
                               QStringLiteral("Hoy toca pagar a ") + member + kRegister, *payDay});
    }
    return alarms;
}

bool inReminderRange(int id) {
    return id >= kSalaryReminderFirstId && id <= kSalaryReminderLastId;
}

} // namespace

QCoro::Task<> scheduleSalaryAlarms(SystemNotifier& notifier, AppDatabase& db, QString businessId,
                                   QList<SalaryStatus> rows) {
    // Only addresses are held across the waits, so the caller must keep the notifier and the
    // database alive until the task ends.
    SystemNotifier* ring = &notifier;
    AppDatabase* store = &db;
    const std::vector<Alarm> alarms = alarmsOf(businessId, rows);
    QSet<int> wanted;
    QStringList recorded;
    for (const Alarm& alarm : alarms) {
        wanted.insert(alarm.id);
        recorded << QString::number(alarm.id);
    }
    const SettingKey<QStringList> key = kv::salaryReminderIds(businessId);
    QSet<int> ours;
    for (const QString& id : co_await key.read(*store))
        ours.insert(id.toInt());
    // With A and B recorded and B and C wanted, a pending A is cancelled, B stays to be scheduled
    // again and C is new. The range test also discards the 0 that toInt() gives for unreadable
    // text.
    for (const int id : co_await ring->pendingIds())
        if (inReminderRange(id) && ours.contains(id) && !wanted.contains(id))
            ring->cancel(id);
    for (const Alarm& alarm : alarms)
        co_await ring->schedule(alarm.day, kReminderHour, alarm.id, alarm.title, alarm.body);
    // Replaces the whole record, so it must come after the old one was read above. Without rows an
    // empty list is stored.
    co_await key.write(*store, recorded);
}

SalaryReminders::SalaryReminders(QString businessId, BackendClient& backend, std::shared_ptr<AppDatabase> db,
                                 SystemNotifier& notifier)
    : m_businessId(std::move(businessId)), m_backend(backend), m_db(std::move(db)), m_notifier(notifier) {}

void SalaryReminders::check() {
    // shared_from_this() needs an object already owned by a shared_ptr, as the provider creates
    // it.
    fireAndForget(runCheck(), lcSalaries(), QStringLiteral("checking the salary reminders"),
                  shared_from_this());
}

QCoro::Task<> SalaryReminders::runCheck() {
    if (m_running || m_disposed)
        co_return;
    // The provider may drop this object while the check waits.
    const std::shared_ptr<SalaryReminders> self = shared_from_this();
    // No wait lies between the test above and this line, so a second call made during the first
    // wait finds the flag set.
    m_running = true;
    try {
        co_await checkSteps();
    } catch (...) {
        // The exception ends here, so the flag below is cleared after a failure too, and whoever
        // awaits the check is not told of it.
        qCInfo(lcSalaries).noquote() << "salary reminders not checked:"
                                     << errorLogText(std::current_exception());
    }
    self->m_running = false;
}

QCoro::Task<> SalaryReminders::checkSteps() {
    const QList<SalaryStatus> rows = co_await fetchSalaryStatus(m_backend, m_businessId);
    if (m_disposed)
        co_return;
    co_await scheduleSalaryAlarms(m_notifier, *m_db, m_businessId, rows);
    for (const SalaryStatus& row : rows) {
        if (!salaryIsDue(row))
            continue;
        if (m_disposed)
            co_return;
        const QString payDate = row.nextPayDate.value_or(QString());
        // The key takes the pay date, so once the server moves a member to the next date, that
        // date has its own mark.
        const SettingKey<QString> shown = kv::salaryNotified(m_businessId, row.userId, payDate);
        if (co_await shown.read(*m_db) == QLatin1String("1"))
            continue;
        // Marked before it is shown: a second check can never show it twice, even if this one stops here.
        co_await shown.write(*m_db, QStringLiteral("1"));
        co_await m_notifier.show(salaryDueNotificationId(m_businessId, row.userId, payDate),
                                 QStringLiteral("Salario por pagar"), salaryDueText(row) + kRegister);
    }
}

const Provider<std::shared_ptr<SalaryReminders>> salaryReminderProvider{
    "team.salaryReminders", [](Ref& ref) -> std::shared_ptr<SalaryReminders> {
        // A change in either watched value rebuilds the provider. The database and the notifier
        // are only read, so a change in them does not.
        const std::optional<QString> business = ref.watch(membershipBusinessProvider);
        const bool isAdmin = ref.watch(membershipIsAdminProvider);
        if (!business || !isAdmin)
            return nullptr;
        auto reminders =
            std::make_shared<SalaryReminders>(*business, *ref.watch(backendProvider),
                                              ref.read(databaseProvider), *ref.read(noticeNotifierProvider));
        // The callback holds its own reference, so the object is still there when dispose() sets
        // the flag.
        ref.onDispose([reminders] { reminders->dispose(); });
        reminders->check();
        return reminders;
    }};

void checkSalaryRemindersOnResume(ProviderContainer& container) {
    // If this read is what builds the provider, a check has just been started there, and this call
    // does nothing while that one runs.
    if (const std::shared_ptr<SalaryReminders> reminders = container.read(salaryReminderProvider))
        reminders->check();
}

} // namespace verallo
