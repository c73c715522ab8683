/*
 * Provides the signed-in member's own salary with a saved copy behind it. buildMySalary settles
 * the user and the membership, then hands cachedFetchParsed a cache key, a function that asks the
 * server and MySalary::fromJson as the parser. The key names both business and user, which keeps
 * the copies of members who share a device apart.
 */
#include "features/team/data/my_salary.h"

#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

namespace {

QCoro::Task<Cached<MySalary>> buildMySalary(Ref& ref) {
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<QString> user = ref.watch(currentUserIdProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership || !user)
        throw StateError(QStringLiteral("NOT_A_MEMBER"));
    const QString business = membership->businessId();
    co_return co_await cachedFetchParsed<MySalary>(
        *db, mySalaryCacheKey(business, *user),
        [backend, business]() -> QCoro::Task<Json> {
            // The lambda is itself a coroutine, and its captures live in the lambda object, not in
            // the coroutine's frame. That object therefore has to stay alive until the task ends.
            co_return co_await backend->rpc(QStringLiteral("my_salary"), Json{{"p_business", sstr(business)}})
                .timeout(kSalaryReadLimit);
        },
        MySalary::fromJson);
}

} // namespace

QString MySalary::baseCurrencyCode() const {
    return baseCurrency && !baseCurrency->isEmpty() ? *baseCurrency : Money::baseCurrencyLabel();
}

MySalary MySalary::fromJson(const Json& answer) {
    if (!answer.is_object())
        throw FormatException(QStringLiteral("my_salary did not answer an object"));
    MySalary salary;
    salary.payEvery = salaryField(answer, "pay_every");
    salary.salaryAmount = salaryAmountField(answer, "salary_amount");
    // A missing, null or empty currency leaves the default in place.
    if (const std::optional<QString> currency = salaryField(answer, "salary_currency");
        currency && !currency->isEmpty())
        salary.salaryCurrency = *currency;
    salary.nextPayDate = salaryField(answer, "next_pay_date");
    salary.baseCurrency = salaryField(answer, "base_currency");
    salary.commissionCup = Money::parse(fieldOrNull(answer, "commission_cup"));
    salary.commissionPct = Money::parse(fieldOrNull(answer, "commission_pct"));
    // Stays without a value when the server sends none, while the two figures above become 0.
    salary.commissionAmount = salaryAmountField(answer, "commission_amount");
    const Json& payments = fieldOrNull(answer, "payments");
    // Anything but a list gives no payments, and entries that are not objects are skipped. An
    // object with an unreadable figure still fails the whole answer.
    if (payments.is_array())
        for (const Json& payment : payments)
            if (payment.is_object())
                salary.payments.append(SalaryPayment::fromJson(payment));
    return salary;
}

QString mySalaryCacheKey(const QString& businessId, const QString& userId) {
    return QStringLiteral("my_salary:") + businessId + QLatin1Char(':') + userId;
}

const FutureProvider<Cached<MySalary>> mySalaryProvider{"team.mySalary", buildMySalary,
                                                        Lifetime::autoDispose};

} // namespace verallo
