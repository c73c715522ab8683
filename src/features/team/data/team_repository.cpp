#include "features/team/data/team_repository.h"

#include "core/backend/backend_client.h"
#include "core/errors.h"
#include "core/providers.h"

namespace verallo {

namespace {

QString procedureOf(TeamPermission permission) {
    return permission == TeamPermission::SellersReceive ? QStringLiteral("set_sellers_can_receive")
                                                        : QStringLiteral("set_share_products");
}

QCoro::Task<> call(BackendClient* backend, QString procedure, Json params) {
    co_await backend->rpc(procedure, std::move(params)).timeout(TeamRepository::kTeamCallLimit);
}

QCoro::Task<QList<MemberRow>> readMembers(BackendClient* backend, QString businessId) {
    ApiQuery query =
        backend->from(QStringLiteral("business_members")).select(QStringLiteral("user_id, role, is_active"));
    query.eq(QStringLiteral("business_id"), sstr(businessId));
    const std::vector<Json> rows = co_await query.timeout(TeamRepository::kTeamCallLimit);
    QList<MemberRow> members;
    for (const Json& row : rows)
        members.append(MemberRow::fromJson(row));
    co_return members;
}

QCoro::Task<QList<MemberRow>> buildMembers(Ref& ref) {
    const std::shared_ptr<TeamRepository> repository = ref.watch(teamRepositoryProvider);
    const std::optional<Membership> membership = co_await ref.watchFuture(membershipProvider);
    if (!membership)
        co_return QList<MemberRow>{};
    co_return co_await repository->members(membership->businessId());
}

} // namespace

MemberRow MemberRow::fromJson(const Json& row) {
    const Json id = row.is_object() ? row.value("user_id", Json()) : Json();
    if (!id.is_string())
        throw FormatException(QStringLiteral("A member needs a text \"user_id\""));
    MemberRow member;
    member.userId = qstr(id.get<std::string>());
    const Json role = row.value("role", Json());
    member.role = role.is_string() ? qstr(role.get<std::string>()) : QString();
    // Only an explicit false pauses a member: the column defaults to active.
    member.active = row.value("is_active", Json(true)) != Json(false);
    return member;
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

const Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider{
    "team.repository",
    [](Ref& ref) { return std::make_shared<TeamRepository>(*ref.watch(backendProvider)); }};

const FutureProvider<QList<MemberRow>> membersProvider{"team.members", buildMembers, Lifetime::autoDispose};

} // namespace verallo
