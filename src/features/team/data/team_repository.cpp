/*
 * Carries the team's changes and reads to the server and turns its answers into typed values. The
 * public methods only assemble the parameters and return the task of a helper coroutine, which
 * makes the call under a time limit. Errors and timeouts are not caught here, so they reach
 * whoever awaits the task. The members provider sits on top: it takes the business from the
 * current membership and asks the repository for its rows.
 */
#include "features/team/data/team_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/json/json_decimal.h"
#include "core/json/json_fields.h"
#include "core/money/money.h"
#include "core/providers.h"

namespace verallo {

namespace {

QString procedureOf(TeamPermission permission) {
    return permission == TeamPermission::SellersReceive ? QStringLiteral("set_sellers_can_receive")
                                                        : QStringLiteral("set_share_products");
}

// The helper coroutines take the client's address and their own copies of the values, never the
// repository. A call under way therefore does not depend on the repository staying alive, only on
// the client.
QCoro::Task<> call(BackendClient* backend, QString procedure, Json params) {
    // The answer is dropped: finishing without an exception is the only sign of success.
    co_await backend->rpc(procedure, std::move(params)).timeout(TeamRepository::kTeamCallLimit);
}

QCoro::Task<SalaryPaymentAnswer> pay(BackendClient* backend, Json params) {
    // A timeout here does not tell whether the payment was recorded, so a retry has to carry the
    // same payment id.
    const Json answer = co_await backend->rpc(QStringLiteral("pay_salary"), std::move(params))
                            .timeout(TeamRepository::kPayLimit);
    co_return SalaryPaymentAnswer::fromJson(answer);
}

QCoro::Task<QList<MemberRow>> readMembers(BackendClient* backend, QString businessId) {
    // Filters by business only, so paused members are listed too, with `active` false.
    ApiQuery query =
        backend->from(QStringLiteral("business_members")).select(QStringLiteral("user_id, role, is_active"));
    query.eq(QStringLiteral("business_id"), sstr(businessId));
    const std::vector<Json> rows = co_await query.timeout(TeamRepository::kTeamCallLimit);
    QList<MemberRow> members;
    // One row without a text id throws and fails the whole read; no partial list is returned.
    for (const Json& row : rows)
        members.append(MemberRow::fromJson(row));
    co_return members;
}

QCoro::Task<QList<MemberRow>> buildMembers(Ref& ref) {
    // Both dependencies are watched, so a new repository or a new membership leads to a fresh
    // read.
    const std::shared_ptr<TeamRepository> repository = ref.watch(teamRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<MemberRow>{};
    co_return co_await repository->members(membership->businessId());
}

} // namespace

MemberRow MemberRow::fromJson(const Json& row) {
    // The object test comes first because value() throws its own type error on anything else; this
    // way a malformed row ends in the FormatException below.
    const Json id = row.is_object() ? row.value("user_id", Json()) : Json();
    if (!id.is_string())
        throw FormatException(QStringLiteral("A member needs a text \"user_id\""));
    MemberRow member;
    member.userId = qstr(id.get<std::string>());
    // A missing or non-text role becomes the empty text, which isAdmin() treats as not an
    // administrator.
    const Json role = row.value("role", Json());
    member.role = role.is_string() ? qstr(role.get<std::string>()) : QString();
    // Only an explicit false pauses a member: the column defaults to active.
    member.active = row.value("is_active", Json(true)) != Json(false);
    return member;
}

SalaryPaymentAnswer SalaryPaymentAnswer::fromJson(const Json& answer) {
    if (!answer.is_object())
        throw FormatException(QStringLiteral("pay_salary did not answer an object"));
    SalaryPaymentAnswer read;
    if (const std::optional<QString> next = jsonTextField(answer, "next_pay_date")) {
        // Ten characters keep the date part: "2025-03-01T00:00:00Z" reads as 2025-03-01. An
        // unreadable date leaves the field empty instead of failing the answer of a payment
        // already made.
        const QDate day = QDate::fromString(next->left(10), Qt::ISODate);
        if (day.isValid())
            read.nextPayDate = day;
    }
    const Json& total = fieldOrNull(answer, "total_amount");
    // The fallback depends on null, not on zero: a total of 1500 beside an amount of 1200 gives
    // 1500, a total of 0 stays 0, and a null total gives 1200.
    read.amount = Money::parse(total.is_null() ? fieldOrNull(answer, "amount") : total);
    read.currency = jsonTextField(answer, "currency").value_or(QString());
    return read;
}

QCoro::Task<QList<MemberRow>> TeamRepository::members(QString businessId) {
    return readMembers(&m_backend, std::move(businessId));
}

QCoro::Task<> TeamRepository::setMemberActive(QString businessId, QString userId, bool active) {
    return call(&m_backend, QStringLiteral("set_member_active"),
                Json{{"p_business", sstr(businessId)}, {"p_user", sstr(userId)}, {"p_active", active}});
}

QCoro::Task<> TeamRepository::setMemberName(QString businessId, QString userId, QString name) {
    return call(&m_backend, QStringLiteral("set_member_name"),
                Json{{"p_business", sstr(businessId)}, {"p_user", sstr(userId)}, {"p_name", sstr(name)}});
}

QCoro::Task<> TeamRepository::setPermission(TeamPermission permission, QString businessId, bool enabled) {
    return call(&m_backend, procedureOf(permission),
                Json{{"p_business", sstr(businessId)}, {"p_enabled", enabled}});
}

QCoro::Task<> TeamRepository::setSalary(QString businessId, SalaryChange change) {
    // A missing next date is sent as an explicit null, so the parameter is present in every call.
    // A given one goes out as "yyyy-MM-dd", without a time or zone.
    return call(
        &m_backend, QStringLiteral("set_salary"),
        Json{{"p_business", sstr(businessId)},
             {"p_user", sstr(change.userId)},
             {"p_amount", decimalToJsonNumber(change.amount)},
             {"p_currency", sstr(change.currency)},
             {"p_every", sstr(change.payEvery)},
             {"p_next_date", change.nextDate ? Json(sstr(change.nextDate->toString(Qt::ISODate))) : Json()},
             {"p_note", sstr(change.note)}});
}

QCoro::Task<SalaryPaymentAnswer> TeamRepository::paySalary(QString businessId, SalaryPaymentRequest payment) {
    // A total that was given is sent even when it is 0; only an absent one becomes null and leaves
    // the sum to the server.
    return pay(&m_backend, Json{{"p_business", sstr(businessId)},
                                {"p_id", sstr(payment.id)},
                                {"p_user", sstr(payment.userId)},
                                {"p_amount", decimalToJsonNumber(payment.amount)},
                                {"p_currency", sstr(payment.currency)},
                                {"p_note", sstr(payment.note)},
                                {"p_include_commission", payment.includeCommission},
                                {"p_total", payment.total ? decimalToJsonNumber(*payment.total) : Json()}});
}

QCoro::Task<> TeamRepository::setCommission(QString businessId, QString userId, Decimal percent) {
    // The percentage goes out as given: 12.5 is sent as 12.5, not as the fraction 0.125.
    return call(&m_backend, QStringLiteral("set_commission"),
                Json{{"p_business", sstr(businessId)},
                     {"p_user", sstr(userId)},
                     {"p_pct", decimalToJsonNumber(percent)}});
}

// Watching the client means a replaced one brings a new repository, so the reference held inside
// does not stay on the old client.
const Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider{
    "team.repository",
    [](Ref& ref) { return std::make_shared<TeamRepository>(*ref.watch(backendProvider)); }};

// With autoDispose the list is dropped once nobody uses it, and the next use reads it from the
// server again.
const FutureProvider<QList<MemberRow>> membersProvider{"team.members", buildMembers, Lifetime::autoDispose};

} // namespace verallo
