#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/state/state.h"
#include "features/team/data/salary_data.h"
#include "features/team/ui/salary_forms.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace verallo {

// How a salary write ended, and what the section says about it.
struct SalaryWriteOutcome {
    enum class Kind {
        // Nothing was sent: `message` says what to fix.
        Invalid,
        // Saved; `message` says so when there is something to say.
        Saved,
        // The server or the connection failed: `message` is what to tell.
        Failed,
        // There is no business to write to.
        Skipped,
    };
    Kind kind = Kind::Skipped;
    QString message;
};

// After a salary or a payment is saved: the status, every member's payments, the due salaries and the
// reminders are read again (the reminders with the new dates).
void refreshSalaries(ProviderContainer& container);

// How a member card says when the next payment is.
enum class SalaryDue { Late, Soon, Later };

// What one member card shows.
struct SalaryCard {
    QString name;
    bool hasSalary = false;
    // "12.000 CUP · Mensual".
    QString amountLine;
    // "Próximo pago: martes 15 dic · mañana".
    QString nextLine;
    SalaryDue due = SalaryDue::Later;
    // At most one day away: the line stands out.
    bool strong = false;
    // "Comisión pendiente: 1.200 CUP"; empty without a commission owed.
    QString commissionLine;

    bool operator==(const SalaryCard&) const = default;
};

// The administrator's salary section without widgets: the members' cards from the salary status, and
// setting a salary or registering a payment. A payment carries an id that is kept on the device until the
// server accepts it, so that paying again after a lost answer (here, after leaving the screen, or after a
// restart) can never record it twice.
class SalarySectionFlow : public QObject {
    Q_OBJECT
public:
    enum class Content { Loading, Error, List };

    explicit SalarySectionFlow(ProviderContainer& container, QObject* parent = nullptr);

    ProviderContainer& container() const { return m_container; }
    Content content() const;
    // The friendly text of a failed read and how to try again.
    QString errorText() const;
    QList<SalaryStatus> rows() const;

    // "hoy", "mañana", "atrasado 1 día", "atrasado 3 días", "en 5 días".
    static QString whenText(int days);
    static SalaryCard cardOf(const SalaryStatus& row);

    // The edit dialog's starting state; the shop's today bounds its dates.
    SalaryEditForm editForm(const SalaryStatus& row) const;
    // Sends the salary the dialog holds. Nothing without a membership.
    QCoro::Task<SalaryWriteOutcome> saveSalary(SalaryEditForm form);

    // The pay dialog's starting state, once the shop's payment configuration is read; none without a
    // membership or when the flow went meanwhile.
    QCoro::Task<std::optional<SalaryPayForm>> payForm(SalaryStatus row);
    // Registers the payment the dialog holds, with the member's pending id (made and kept first when there
    // is none).
    QCoro::Task<SalaryWriteOutcome> pay(SalaryPayForm form);

signals:
    void changed();

private:
    QCoro::Task<QString> pendingPaymentId(QString businessId, QString userId);

    ProviderContainer& m_container;
    // One id lookup per member at a time, so that two quick attempts share the same id.
    std::map<QString, SharedFuture<QString>> m_ids;
    std::vector<ProviderSubscription> m_subscriptions;
    AliveToken m_alive;
};

} // namespace verallo
