/*
 * Reads salary statuses and payments from the server, words them for display and derives
 * notification ids. The providers form a chain: one fetches the statuses for an administrator, the
 * next keeps those that salaryIsDue accepts and turns a failure into an empty list, and the last
 * counts what is left. Payments are read separately for each member. Optional fields keep a
 * missing value apart from 0, and the wording relies on that difference.
 */
#include "features/team/data/salary_data.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/money/money.h"
#include "core/providers.h"
#include "core/time/business_time.h"

#include <cmath>

namespace verallo {

Q_LOGGING_CATEGORY(lcSalaries, "verallo.team.salaries")

namespace {

const QString kPayReminder = QStringLiteral(". Regístralo en Más → Salario y comisiones.");

// A whole number of days however the server wrote it: an integer, a number without decimals or its text.
std::optional<int> optionalDays(const Json& row, const char* key) {
    const Json& value = fieldOrNull(row, key);
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_number_float()) {
        const double days = value.get<double>();
        // 3.0 gives 3, while 2.5 gives nothing. The bound keeps the conversion to int in range, as
        // converting a larger double would be undefined.
        if (std::isfinite(days) && days == std::floor(days) && std::abs(days) < 1e6)
            return int(days);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        // toInt reads the whole text or fails: " 3 " gives 3 once trimmed, but "3.0" gives
        // nothing.
        const int days = qstr(value.get<std::string>()).trimmed().toInt(&ok);
        return ok ? std::optional(days) : std::nullopt;
    }
    return std::nullopt;
}

// FNV-1a, 32 bits, over the text's UTF-16 code units.
quint32 fnv1a16(const QString& text) {
    // The result depends on the text alone and is the same in every run, which qHash with its
    // varying seed does not promise. Multiplying below wraps at 32 bits, as the algorithm needs.
    quint32 hash = 0x811C9DC5u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return hash;
}

QString reminderKey(const QString& businessId, const QString& userId, const QString& nextPayDate) {
    // With the pay date in the key, each payday gets ids of its own. The date enters as text, so
    // two spellings of one day give different keys.
    return businessId + QLatin1Char(':') + userId + QLatin1Char(':') + nextPayDate;
}

QString memberText(const SalaryStatus& row) {
    return row.name + QStringLiteral(" (") +
           Money::cur(row.salaryAmount.value_or(Decimal(0)), row.salaryCurrency) + QLatin1Char(')');
}

QList<SalaryStatus> statusRows(const Json& answer) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("salary_status did not answer a list"));
    QList<SalaryStatus> rows;
    for (const Json& row : answer) {
        if (!row.is_object())
            throw FormatException(QStringLiteral("salary_status answered a row that is not an object"));
        rows.append(SalaryStatus::fromJson(row));
    }
    return rows;
}

QList<SalaryPayment> paymentRows(const Json& answer) {
    if (!answer.is_array())
        throw FormatException(QStringLiteral("salary_payments_list did not answer a list"));
    QList<SalaryPayment> rows;
    for (const Json& row : answer) {
        // Stricter than MySalary::fromJson, which skips such an entry: here it fails the whole
        // list.
        if (!row.is_object())
            throw FormatException(
                QStringLiteral("salary_payments_list answered a row that is not an object"));
        rows.append(SalaryPayment::fromJson(row));
    }
    return rows;
}

// The business of an administrator; StateError "ADMIN_REQUIRED" for anybody else.
QCoro::Task<QString> adminBusiness(Ref& ref) {
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !membership->isAdmin())
        throw StateError(QStringLiteral("ADMIN_REQUIRED"));
    co_return membership->businessId();
}

QCoro::Task<QList<SalaryStatus>> buildStatus(Ref& ref) {
    BackendClient* backend = ref.watch(backendProvider);
    const QString business = co_await adminBusiness(ref);
    co_return co_await fetchSalaryStatus(*backend, business);
}

QCoro::Task<QList<SalaryStatus>> buildDue(Ref& ref) {
    auto status = ref.watchFuture(salaryStatusProvider);
    QList<SalaryStatus> due;
    try {
        for (const SalaryStatus& row : co_await status)
            if (salaryIsDue(row))
                due.append(row);
    } catch (...) {
        // Offline, or not the administrator: no salary counts as due.
        qCDebug(lcSalaries).noquote() << "no due salaries:" << errorLogText(std::current_exception());
        // The error may come partway through the loop; a partial list must not pass for a complete
        // one.
        due.clear();
    }
    co_return due;
}

QCoro::Task<int> buildDueCount(Ref& ref) {
    auto due = ref.watchFuture(salaryDueProvider);
    try {
        co_return int((co_await due).size());
    } catch (...) {
        // The due list itself never fails; a build replaced meanwhile has nobody to tell.
        qCDebug(lcSalaries).noquote()
            << "due salaries not counted:" << errorLogText(std::current_exception());
        co_return 0;
    }
}

// `userId` is a reference used after the wait for the business, so the caller has to keep it alive
// until then.
QCoro::Task<QList<SalaryPayment>> buildPayments(Ref& ref, const QString& userId) {
    BackendClient* backend = ref.watch(backendProvider);
    const QString business = co_await adminBusiness(ref);
    const Json answer = co_await backend
                            ->rpc(QStringLiteral("salary_payments_list"),
                                  Json{{"p_business", sstr(business)}, {"p_user", sstr(userId)}})
                            .timeout(kSalaryReadLimit);
    co_return paymentRows(answer);
}

} // namespace

// A missing field and a null both give no value. Empty text is not filtered out here, so callers
// that treat it as missing test for it themselves.
std::optional<QString> salaryField(const Json& row, const char* key) {
    const Json& value = fieldOrNull(row, key);
    if (value.is_null())
        return std::nullopt;
    return jsonText(value);
}

std::optional<Decimal> salaryAmountField(const Json& row, const char* key) {
    const Json& value = fieldOrNull(row, key);
    if (value.is_null())
        return std::nullopt;
    return Money::parse(value);
}

std::optional<QDate> SalaryStatus::payDate() const {
    // No value means either that there is no date or that it does not read as one.
    return nextPayDate ? payDateOf(*nextPayDate) : std::nullopt;
}

SalaryStatus SalaryStatus::fromJson(const Json& row) {
    SalaryStatus status;
    status.userId = requiredText(row, "user_id", QStringLiteral("A salary status"));
    status.name = salaryField(row, "name").value_or(QString());
    status.payEvery = salaryField(row, "pay_every");
    status.salaryAmount = salaryAmountField(row, "salary_amount");
    if (const std::optional<QString> currency = salaryField(row, "salary_currency");
        currency && !currency->isEmpty())
        status.salaryCurrency = *currency;
    status.salaryNote = salaryField(row, "salary_note");
    status.nextPayDate = salaryField(row, "next_pay_date");
    status.daysUntilDue = optionalDays(row, "days_until_due");
    status.owedCommissionCup = Money::parse(fieldOrNull(row, "owed_commission_cup"));
    return status;
}

SalaryPayment SalaryPayment::fromJson(const Json& row) {
    SalaryPayment payment;
    payment.amount = Money::parse(fieldOrNull(row, "amount"));
    // Unlike a status, a payment without a currency gets an empty one, not a default.
    payment.currency = salaryField(row, "currency").value_or(QString());
    payment.commissionCup = Money::parse(fieldOrNull(row, "commission_cup"));
    payment.commissionRate = salaryAmountField(row, "commission_rate");
    payment.commissionAmount = Money::parse(fieldOrNull(row, "commission_amount"));
    // Kept optional because salaryPaymentText words a payment without a total differently from one
    // whose total is 0.
    payment.totalAmount = salaryAmountField(row, "total_amount");
    payment.paidAt = parseServerTime(fieldOrNull(row, "paid_at"));
    payment.note = salaryField(row, "note");
    return payment;
}

QString cadenceLabel(const QString& payEvery) {
    if (payEvery == QLatin1String("weekly"))
        return QStringLiteral("Semanal");
    if (payEvery == QLatin1String("biweekly"))
        return QStringLiteral("Quincenal");
    if (payEvery == QLatin1String("monthly"))
        return QStringLiteral("Mensual");
    return {};
}

bool salaryIsDue(const SalaryStatus& row) {
    // A salary is due from the day before: 1 is tomorrow, 0 today and -3 three days late, while 2
    // is not due yet. Without a cadence or a day count it is never due.
    return row.payEvery && row.daysUntilDue && *row.daysUntilDue <= 1;
}

QDate salaryToday() {
    return businessNow().date();
}

int daysBetween(const QDate& today, const QDate& date) {
    // Positive when `date` lies ahead of `today`, negative when it has passed: yesterday gives -1.
    return int(today.daysTo(date));
}

std::optional<QDate> payDateOf(const QString& dateText) {
    // Ten characters are the length of an ISO date, so a time after it is cut off without any time
    // zone conversion.
    const QDate date = QDate::fromString(dateText.trimmed().left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> daysUntil(const QString& dateText) {
    const std::optional<QDate> date = payDateOf(dateText);
    if (!date)
        return std::nullopt;
    return daysBetween(salaryToday(), *date);
}

QString salaryDueText(const SalaryStatus& row) {
    // Meant for rows that pass salaryIsDue, where a count above 0 can only be 1, hence "Mañana". A
    // missing count reads as today.
    const int days = row.daysUntilDue.value_or(0);
    if (days > 0)
        return QStringLiteral("Mañana toca pagar a ") + memberText(row);
    if (days == 0)
        return QStringLiteral("Hoy toca pagar a ") + memberText(row);
    const int late = -days;
    return QStringLiteral("Atrasado: tenías que pagar a ") + memberText(row) + QStringLiteral(" hace ") +
           QString::number(late) + (late == 1 ? QStringLiteral(" día") : QStringLiteral(" días"));
}

QString salaryPaymentText(const SalaryPayment& payment) {
    const QString salary = Money::cur(payment.amount, payment.currency);
    const bool withCommission = payment.commissionCup > Decimal(0);
    const QString commission =
        withCommission ? QStringLiteral("comisión ") + Money::cup(payment.commissionCup) : QString();
    // Without a total the text starts with the salary and adds the commission only if it is above
    // 0.
    if (!payment.totalAmount)
        return withCommission ? salary + QStringLiteral(" + ") + commission : salary;
    const QString total = Money::cur(*payment.totalAmount, payment.currency);
    // The formatted texts are compared, not the amounts, so two figures that print alike are not
    // shown twice.
    if (!withCommission)
        return total == salary ? total : total + QStringLiteral(" (salario ") + salary + QLatin1Char(')');
    QString text = total + QStringLiteral(" (salario ") + salary + QStringLiteral(" + ") + commission;
    // With a rate of 1, or none, the converted figure is left out. With any other rate the
    // commission in the payment's currency follows after "≈".
    if (payment.commissionRate.value_or(Decimal(1)) != Decimal(1))
        text += QStringLiteral(" ≈ ") + Money::cur(payment.commissionAmount, payment.currency);
    return text + QLatin1Char(')');
}

int salaryReminderId(const QString& businessId, const QString& userId, const QString& nextPayDate,
                     bool dayBefore) {
    // The ending separates the two reminders of one payday, which would otherwise share an id.
    const QString text = reminderKey(businessId, userId, nextPayDate) +
                         (dayBefore ? QStringLiteral(":-1") : QStringLiteral(":0"));
    // The mask keeps the low 28 bits and the prefix fills the top ones, so the id is a positive
    // int from 0x40000000 to 0x4FFFFFFF: a hash of 0xF2345678 becomes 0x42345678. Different texts
    // can still meet on one id, as only 28 bits tell them apart.
    return int((fnv1a16(text) & 0x0FFFFFFFu) | 0x40000000u);
}

int salaryDueNotificationId(const QString& businessId, const QString& userId, const QString& nextPayDate) {
    const QString text = reminderKey(businessId, userId, nextPayDate) + QStringLiteral(":due");
    // The prefix puts these ids between 0x50000000 and 0x5FFFFFFF, so they cannot equal one from
    // salaryReminderId.
    return int((fnv1a16(text) & 0x0FFFFFFFu) | 0x50000000u);
}

// `businessId` is taken by value and so lives in the coroutine; `backend` is a reference and has
// to outlive the call.
QCoro::Task<QList<SalaryStatus>> fetchSalaryStatus(BackendClient& backend, QString businessId) {
    BackendClient* client = &backend;
    const Json answer =
        co_await client->rpc(QStringLiteral("salary_status"), Json{{"p_business", sstr(businessId)}})
            .timeout(kSalaryReadLimit);
    co_return statusRows(answer);
}

// Invalidating this provider also renews the due list and its count, since each watches the one
// before it.
const FutureProvider<QList<SalaryStatus>> salaryStatusProvider{"team.salaryStatus", buildStatus,
                                                               Lifetime::autoDispose};

const FutureProvider<QList<SalaryStatus>> salaryDueProvider{"team.salaryDue", buildDue,
                                                            Lifetime::autoDispose};

const FutureProvider<int> salaryDueCountProvider{"team.salaryDueCount", buildDueCount, Lifetime::autoDispose};

const Family<FutureProvider<QList<SalaryPayment>>, QString> salaryPaymentsProvider{
    "team.salaryPayments", buildPayments, Lifetime::autoDispose};

} // namespace verallo
