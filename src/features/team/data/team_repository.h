#pragma once

#include "core/json/json.h"
#include "core/money/decimal.h"
#include "core/state/state.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// One member of the business as the members list reads it.
struct MemberRow {
    QString userId;
    QString role;
    bool active = true;

    bool isAdmin() const { return role == QLatin1String("admin"); }
    // A row of `business_members`; FormatException without a text "user_id".
    static MemberRow fromJson(const Json& row);
    bool operator==(const MemberRow&) const = default;
};

// The two business-wide settings an administrator switches for the sellers; each comes back in the
// payment configuration.
enum class TeamPermission { SellersReceive, ShareProducts };

// A member's fixed salary as the administrator sets it.
struct SalaryChange {
    QString userId;
    Decimal amount;
    QString currency;
    // "weekly", "biweekly" or "monthly".
    QString payEvery;
    // None: the server counts from today.
    std::optional<QDate> nextDate;
    QString note;
};

// A salary payment as the administrator registers it. `id` makes it safe to send again: the server records
// one payment per id, and answers a repeated id with what it answered the first time.
struct SalaryPaymentRequest {
    QString id;
    QString userId;
    // In `currency`, the salary's.
    Decimal amount;
    QString currency;
    QString note;
    bool includeCommission = false;
    // What was handed over when the administrator wrote it; none lets the server add it up.
    std::optional<Decimal> total;
};

// What the server says of a registered payment.
struct SalaryPaymentAnswer {
    std::optional<QDate> nextPayDate;
    // The total handed over (or the salary when the server gives no total), in `currency`.
    Decimal amount;
    QString currency;

    static SalaryPaymentAnswer fromJson(const Json& answer);
};

// The team's direct calls to the server (online only). None of them has a limit of its own on the server's
// side: each gives up after kTeamCallLimit, so no screen waits for good.
class TeamRepository {
public:
    static constexpr Millis kTeamCallLimit{15000};

    explicit TeamRepository(BackendClient& backend) : m_backend(backend) {}

    // The members of the business (table `business_members`), in the order the server gives them.
    QCoro::Task<QList<MemberRow>> members(QString businessId);
    // "set_member_active": gives or takes away a member's access.
    QCoro::Task<> setMemberActive(QString businessId, QString userId, bool active);
    // "set_member_name": the name the team sees for a member.
    QCoro::Task<> setMemberName(QString businessId, QString userId, QString name);
    // "set_sellers_can_receive" or "set_share_products".
    QCoro::Task<> setPermission(TeamPermission permission, QString businessId, bool enabled);
    // "set_salary".
    QCoro::Task<> setSalary(QString businessId, SalaryChange change);
    // "pay_salary", which may take up to kPayLimit.
    QCoro::Task<SalaryPaymentAnswer> paySalary(QString businessId, SalaryPaymentRequest payment);
    // "set_commission": the member's commission in percent of their sales.
    QCoro::Task<> setCommission(QString businessId, QString userId, Decimal percent);

    static constexpr Millis kPayLimit{20000};

private:
    BackendClient& m_backend;
};

extern const Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider;

// The members of the current business: an empty list without a membership. Read again when invalidated or
// when the membership changes; not kept offline.
extern const FutureProvider<QList<MemberRow>> membersProvider;

} // namespace verallo
