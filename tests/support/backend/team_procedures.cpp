/*
 * Manages who belongs to a business and what its administrators are told: invitations, members'
 * names and their active state, risk alerts and two switches for sellers. Each handler defined
 * here checks for an administrator and validates its values before it writes, so a refused call
 * changes nothing. Invitations and alerts are rows of their own tables, members are changed in
 * place, and names live in the profiles, apart from the membership.
 */
#include "support/backend/team_procedures.h"

#include "support/backend/onboarding_procedures.h"
#include "support/backend/procedure_support.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace verallo {

namespace {

using namespace procedures;

constexpr int kOpenInvitesLimit = 20;
constexpr int kNameLimit = 60;

// An invitation is open while nobody has used it and its expiry lies strictly ahead; one that
// expires exactly now is closed, as is one whose expiry cannot be read.
bool isOpen(const Json& invite, const QDateTime& now) {
    if (!invite.value("used_by", Json()).is_null())
        return false;
    const QDateTime expires =
        QDateTime::fromString(qstr(invite.value("expires_at", std::string())), Qt::ISODateWithMs);
    return expires.isValid() && expires > now;
}

QString newCode(TestBackend& backend) {
    // Leaves out I, O, 0 and 1, which are easily mistaken for one another when a code is copied by
    // hand.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        QString code;
        // The size minus 1 skips the string's closing null character, leaving indexes 0 to 31.
        for (int i = 0; i < 12; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
        bool taken = false;
        // Compares with the invitations of all businesses, used and expired ones included, so a
        // code is never issued again while its row exists.
        for (const Json& invite : backend.table(QStringLiteral("business_invites")))
            taken = taken || invite.value("code", Json()) == sstr(code);
        if (!taken)
            return code;
    }
}

Json createInvite(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    const Json days = params.value("p_days", Json());
    // The type is checked first, as get<int> would throw on a text and cut 1.5 down to 1.
    if (!days.is_number_integer() || days.get<int>() < 1 || days.get<int>() > 30)
        throw RpcError::business(QStringLiteral("INVALID_DAYS"));
    const Json permissions = params.value("p_permissions", Json());
    if (!permissions.is_object())
        throw RpcError::business(QStringLiteral("INVALID_PERMISSIONS"));
    // An empty object passes and grants nothing extra; "discount" is the only key accepted, and
    // only with true or false.
    for (const auto& [key, value] : permissions.items())
        if (key != "discount" || !value.is_boolean())
            throw RpcError::business(QStringLiteral("INVALID_PERMISSIONS"));
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const QDateTime now = server.clock().now();
    // Only open invitations count towards the limit, so using one or letting it expire makes room.
    // With 20 open, the next is refused.
    int open = 0;
    for (const Json& invite : server.table(QStringLiteral("business_invites")))
        if (invite.value("business_id", Json()) == sstr(business) && isOpen(invite, now))
            ++open;
    if (open >= kOpenInvitesLimit)
        throw RpcError::business(QStringLiteral("TOO_MANY_INVITES"));
    const QString code = newCode(server);
    addInvite(server, business, code, now.addDays(days.get<int>()));
    // Completes the row addInvite has just made, which relies on it being the last in the table;
    // nothing may be added in between.
    Json& row = server.table(QStringLiteral("business_invites")).back();
    row["permissions"] = permissions;
    row["created_by"] = sstr(context.userId);
    row["created_at"] = nowIso(server);
    return Json{{"code", sstr(code)}};
}

Json riskAlerts(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    Json alerts = Json::array();
    for (const Json& row : context.backend.table(QStringLiteral("risk_alerts")))
        if (row.value("business_id", Json()) == sstr(text(params, "p_business"))) {
            // Works on a copy, so the stored alert keeps the "business_id" that later calls filter
            // by.
            Json alert = row;
            alert.erase("business_id");
            alerts.push_back(alert);
        }
    return alerts;
}

// The member `p_user` of the business of the call, active or paused; MEMBER_NOT_FOUND otherwise.
Json& memberOf(const Json& params, const RequestContext& context) {
    const std::string business = sstr(text(params, "p_business"));
    const std::string user = sstr(text(params, "p_user"));
    // Matches the business as well as the user, so a member of another business is not found. The
    // result refers to the stored row, and writing to it changes the membership.
    for (Json& row : context.backend.table(QStringLiteral("business_members")))
        if (row.value("business_id", Json()) == business && row.value("user_id", Json()) == user)
            return row;
    throw RpcError::business(QStringLiteral("MEMBER_NOT_FOUND"), 404);
}

Json setMemberActive(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    const Json active = params.value("p_active", Json());
    if (!active.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    // Refused for both values, so administrators cannot pause themselves and lose their own
    // access.
    if (text(params, "p_user") == context.userId)
        throw RpcError::business(QStringLiteral("CANNOT_CHANGE_SELF"));
    memberOf(params, context)["is_active"] = active;
    return nullptr;
}

Json setMemberName(const Json& params, const RequestContext& context) {
    requireAdmin(params, context);
    const QString name = text(params, "p_name").trimmed();
    if (name.isEmpty() || name.size() > kNameLimit)
        throw RpcError::business(QStringLiteral("INVALID_NAME"));
    // Called only for its refusal: without it, the profile of a user outside the business could be
    // renamed.
    memberOf(params, context);
    // The name belongs to the profile and not to the membership, so it is the one shown wherever
    // profiles are read, as in the waste report.
    setProfile(context.backend, text(params, "p_user"), Json(sstr(name)));
    return nullptr;
}

} // namespace

void installTeamProcedures(TestBackend& backend) {
    // The tables exist before their first rows, as the server's do.
    backend.table(QStringLiteral("business_invites"));
    backend.table(QStringLiteral("risk_alerts"));
    backend.table(QStringLiteral("profiles"));
    backend.registerProcedure(QStringLiteral("create_invite"),
                              ProcedureParams{{"p_business", "p_days", "p_permissions"}}, createInvite,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("risk_alerts"), ProcedureParams{{"p_business"}}, riskAlerts,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_member_active"),
                              ProcedureParams{{"p_business", "p_user", "p_active"}}, setMemberActive,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_member_name"),
                              ProcedureParams{{"p_business", "p_user", "p_name"}}, setMemberName,
                              Access::Admin);
    // Both switches come from settingSwitch and differ only in the setting they write.
    // "sellers_can_receive" is the one list_suppliers consults before it answers a seller.
    backend.registerProcedure(QStringLiteral("set_sellers_can_receive"),
                              ProcedureParams{{"p_business", "p_enabled"}},
                              settingSwitch("p_enabled", "sellers_can_receive"), Access::Admin);
    backend.registerProcedure(QStringLiteral("set_share_products"),
                              ProcedureParams{{"p_business", "p_enabled"}},
                              settingSwitch("p_enabled", "share_products"), Access::Admin);
}

// Stores the texts without checking them; risk_alerts returns them as they are, in the order they
// were added.
void addRiskAlert(TestBackend& backend, const QString& businessId, const char* kind, const char* severity,
                  const QString& name, const QString& title, const QString& detail) {
    backend.table(QStringLiteral("risk_alerts"))
        .push_back(Json{{"business_id", sstr(businessId)},
                        {"kind", kind},
                        {"severity", severity},
                        {"name", sstr(name)},
                        {"title", sstr(title)},
                        {"detail", sstr(detail)}});
}

} // namespace verallo
