#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

namespace verallo {

class BackendClient;

Q_DECLARE_LOGGING_CATEGORY(lcSalaries)

// How long each salary read may take before it counts as failed.
inline constexpr Millis kSalaryReadLimit{20000};

// One member of the business as the salary status lists them: the fixed salary (when there is one), the next
// pay date the server computed and the commission earned since the last payment.
struct SalaryStatus {
    QString userId;
    QString name;
    // "weekly", "biweekly" or "monthly"; none without a fixed salary.
    std::optional<QString> payEvery;
    std::optional<Decimal> salaryAmount;
    // "CUP" when the server sends none.
    QString salaryCurrency = QStringLiteral("CUP");
    std::optional<QString> salaryNote;
    // "yyyy-MM-dd" exactly as the server sent it (the reminders' ids and marks are made from this text).
    std::optional<QString> nextPayDate;
    // Whole days from the server's today to the next pay date; negative when the payment is late.
    std::optional<int> daysUntilDue;
    // In the base currency.
    Decimal owedCommissionCup;

    bool hasSalary() const { return payEvery.has_value(); }
    // The next pay date as a day; none without one or when it does not read.
    std::optional<QDate> payDate() const;

    // FormatException without a text "user_id" or with an amount that is not a decimal.
    static SalaryStatus fromJson(const Json& row);
    bool operator==(const SalaryStatus&) const = default;
};

// One payment made to a member, as the payment history and the member's own salary list them.
struct SalaryPayment {
    // The salary part, in `currency` (as are the total and the converted commission).
    Decimal amount;
    QString currency;
    // The commission paid with it, in the base currency; 0 when none.
    Decimal commissionCup;
    // The rate the commission was converted at; none reads as 1.
    std::optional<Decimal> commissionRate;
    Decimal commissionAmount;
    std::optional<Decimal> totalAmount;
    std::optional<QDateTime> paidAt;
    std::optional<QString> note;

    // FormatException for an amount that is not a decimal.
    static SalaryPayment fromJson(const Json& row);
    bool operator==(const SalaryPayment&) const = default;
};

// The salary answers' values that may be absent: a text (anything but text in its JSON form) or a decimal
// (FormatException when it does not read); none for a missing key or null.
std::optional<QString> salaryField(const Json& row, const char* key);
std::optional<Decimal> salaryAmountField(const Json& row, const char* key);

// "Semanal", "Quincenal", "Mensual"; the empty text for any other cadence.
QString cadenceLabel(const QString& payEvery);

// A member with a cadence whose pay day is tomorrow, today or past.
bool salaryIsDue(const SalaryStatus& row);

// The shop's today: the calendar date of the business clock.
QDate salaryToday();
// Calendar days from `today` to `date`, negative for a past date; counted on dates, so a change of clock
// (Cuba moves its clocks at midnight) never makes a day more or less.
int daysBetween(const QDate& today, const QDate& date);
// The days from the shop's today to the day `dateText` names (a date or a date-time, of which only the date
// counts); none when it does not read.
std::optional<int> daysUntil(const QString& dateText);
// "yyyy-MM-dd" (or the date part of a date-time) as a day; none when it does not read.
std::optional<QDate> payDateOf(const QString& dateText);

// The reminder sentence of a due member: "Mañana toca pagar a …", "Hoy toca pagar a …" or
// "Atrasado: tenías que pagar a … hace N día(s)".
QString salaryDueText(const SalaryStatus& row);
// The one-line text of a payment: the salary alone, or the total with what it is made of.
QString salaryPaymentText(const SalaryPayment& payment);

// The notification ids of the scheduled salary reminders lie in this range, which nothing else uses.
inline constexpr int kSalaryReminderFirstId = 0x40000000;
inline constexpr int kSalaryReminderLastId = 0x4FFFFFFF;
// The id of the reminder of `userId`'s pay date `nextPayDate` (as the server sent it) in `businessId`: the
// day before (`dayBefore`) or the day itself. FNV-1a over the UTF-16 units of "<business>:<user>:<date>:-1"
// (or
// ":0"), put into the reserved range.
int salaryReminderId(const QString& businessId, const QString& userId, const QString& nextPayDate,
                     bool dayBefore);
// The id of the notification shown at once for a due salary; outside the reserved range, so that scheduling
// the reminders never withdraws it.
int salaryDueNotificationId(const QString& businessId, const QString& userId, const QString& nextPayDate);

// "salary_status" of the business (20 s): every member with a salary status, in the server's order.
QCoro::Task<QList<SalaryStatus>> fetchSalaryStatus(BackendClient& backend, QString businessId);

// The members' salary status, for an administrator; StateError "ADMIN_REQUIRED" for anybody else (or without
// a membership). The server's errors pass through; nothing is kept offline.
extern const FutureProvider<QList<SalaryStatus>> salaryStatusProvider;
// The members whose salary is due; an empty list for anybody but an administrator and on any failure.
extern const FutureProvider<QList<SalaryStatus>> salaryDueProvider;
// How many salaries are due; 0 on any failure.
extern const FutureProvider<int> salaryDueCountProvider;
// One member's payments ("salary_payments_list", 20 s), in the server's order, for an administrator;
// StateError "ADMIN_REQUIRED" for anybody else.
extern const Family<FutureProvider<QList<SalaryPayment>>, QString> salaryPaymentsProvider;

} // namespace verallo
