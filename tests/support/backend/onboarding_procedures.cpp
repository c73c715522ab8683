/*
 * Gets a signed-in user into a business, by creating one or by redeeming an invite, and keeps the
 * business's province and municipality. create_business makes the caller its administrator, while
 * redeem_invite adds the caller as a seller of the business named in the invite. Both change
 * "business_members" and check the sign-in themselves. addInvite stores its codes through the same
 * normalizedCode that redeem_invite searches with, so the two have to stay in step.
 */
#include "support/backend/onboarding_procedures.h"

#include "core/json/json.h"
#include "support/backend/sale_change_procedures.h"
#include "support/backend/test_backend.h"

#include <QRegularExpression>
#include <QUuid>

namespace verallo {

namespace {

// A parameter that is missing, null or not a string gives an empty text, the same as one of spaces
// only, so the callers' checks for empty cover all these cases.
QString textParam(const Json& params, const char* name) {
    const auto it = params.find(name);
    return it != params.end() && it->is_string() ? qstr(it->get<std::string>()).trimmed() : QString();
}

// Uses the backend's clock, the same one redeem_invite compares the expiry with, rather than the
// system's.
QString nowText(const TestBackend& backend) {
    return backend.clock().now().toUTC().toString(Qt::ISODateWithMs);
}

// Gives the first match as a pointer into the table, so writing through it changes the stored row.
// It holds only until rows are added to or removed from that table. A row whose column is missing
// or null does not match.
Json* findRow(Json& rows, const char* column, const QString& value) {
    for (Json& row : rows)
        if (row.value(column, Json()) == Json(sstr(value)))
            return &row;
    return nullptr;
}

// For procedures that take no business and so have no membership to check: an empty user id means
// nobody is signed in.
void requireUser(const RequestContext& context) {
    if (context.userId.isEmpty())
        throw RpcError::business(QStringLiteral("NOT_AUTHENTICATED"), 401);
}

// Lets a code be typed with any spacing, dashes or case: "ab-12 cd" becomes "AB12CD". A code of
// nothing but punctuation becomes empty.
QString normalizedCode(const QString& code) {
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
    return QString(code).remove(notAlphanumeric).toUpper();
}

} // namespace

void installOnboardingProcedures(TestBackend& backend) {
    // A server without any business yet still has the tables, empty.
    backend.table(QStringLiteral("businesses"));
    backend.table(QStringLiteral("business_members"));
    backend.table(QStringLiteral("business_invites"));
    backend.registerProcedure(QStringLiteral("create_business"),
                              ProcedureParams{{"p_name", "p_province", "p_municipality"}},
                              [](const Json& params, const RequestContext& context) -> Json {
                                  requireUser(context);
                                  const QString name = textParam(params, "p_name");
                                  // Measured after trimming, so a single letter among spaces is
                                  // refused.
                                  if (name.size() < 2)
                                      throw RpcError::business(QStringLiteral("INVALID_NAME"));
                                  const QString province = textParam(params, "p_province");
                                  const QString municipality = textParam(params, "p_municipality");
                                  // All checks come before the first row is added, so a refused
                                  // call leaves no business behind.
                                  if (province.isEmpty() || municipality.isEmpty())
                                      throw RpcError::business(QStringLiteral("INVALID_LOCATION"));

                                  TestBackend& server = context.backend;
                                  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                                  // Taken once, so that the business and its first membership have
                                  // the same creation time.
                                  const QString now = nowText(server);
                                  server.table(QStringLiteral("businesses"))
                                      .push_back(Json{{"id", sstr(id)},
                                                      {"name", sstr(name)},
                                                      {"timezone", "America/Havana"},
                                                      {"tz_rules", Json::array()},
                                                      {"settings", Json::object()},
                                                      {"province", sstr(province)},
                                                      {"municipality", sstr(municipality)},
                                                      {"created_at", sstr(now)}});
                                  // The new business gets its administrator in the same call;
                                  // without this row nobody would be a member of it.
                                  server.table(QStringLiteral("business_members"))
                                      .push_back(Json{{"business_id", sstr(id)},
                                                      {"user_id", sstr(context.userId)},
                                                      {"role", "admin"},
                                                      {"is_active", true},
                                                      {"created_at", sstr(now)}});
                                  return Json{{"business_id", sstr(id)}};
                              });

    backend.registerProcedure(
        QStringLiteral("set_business_location"),
        ProcedureParams{{"p_business", "p_province", "p_municipality"}},
        [](const Json& params, const RequestContext& context) -> Json {
            TestBackend& server = context.backend;
            const QString businessId = textParam(params, "p_business");
            const QString province = textParam(params, "p_province");
            const QString municipality = textParam(params, "p_municipality");
            // Both parts are required together, so a business cannot end up with a new province
            // and its old municipality.
            if (province.isEmpty() || municipality.isEmpty())
                throw RpcError::business(QStringLiteral("INVALID_LOCATION"));
            Json* business = findRow(server.table(QStringLiteral("businesses")), "id", businessId);
            // An unknown business gets the answer of one the caller does not belong to.
            if (!business)
                throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
            (*business)["province"] = sstr(province);
            (*business)["municipality"] = sstr(municipality);
            return Json(nullptr);
        },
        Access::Admin);

    backend.registerProcedure(QStringLiteral("business_location"), ProcedureParams{{"p_business"}},
                              [](const Json& params, const RequestContext& context) -> Json {
                                  TestBackend& server = context.backend;
                                  const QString businessId = textParam(params, "p_business");
                                  const Json* business =
                                      findRow(server.table(QStringLiteral("businesses")), "id", businessId);
                                  if (!business)
                                      throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
                                  // A business whose row lacks these columns answers null for them
                                  // instead of failing.
                                  return Json{{"province", business->value("province", Json())},
                                              {"municipality", business->value("municipality", Json())}};
                              });

    backend.registerProcedure(
        QStringLiteral("redeem_invite"), ProcedureParams{{"p_code", "p_name"}},
        [](const Json& params, const RequestContext& context) -> Json {
            requireUser(context);
            TestBackend& server = context.backend;
            const QString code = normalizedCode(textParam(params, "p_code"));
            // An empty code is not looked up at all, so input such as "--" cannot match a row.
            Json* invite = code.isEmpty()
                               ? nullptr
                               : findRow(server.table(QStringLiteral("business_invites")), "code", code);
            // An invite works once: "used_by" is null until it is redeemed. Unknown, used and
            // expired codes give the same error, so the caller cannot tell which it was.
            if (!invite || !invite->value("used_by", Json()).is_null())
                throw RpcError::business(QStringLiteral("INVITE_INVALID"));
            // Reads the form addInvite writes. A missing or unreadable time gives an invalid date,
            // which is refused like an expired one.
            const QDateTime expires =
                QDateTime::fromString(qstr(invite->value("expires_at", std::string())), Qt::ISODateWithMs);
            // The moment of expiry already counts as expired.
            if (!expires.isValid() || expires <= server.clock().now())
                throw RpcError::business(QStringLiteral("INVITE_INVALID"));
            // From here on nothing is refused. The invite is spent even when the caller already
            // has a role in the business.
            const QString businessId = qstr(invite->value("business_id", std::string()));
            (*invite)["used_by"] = sstr(context.userId);
            // Somebody with a role keeps it: an administrator who redeems an invite is not turned
            // into a seller and gets no second membership row. A new seller takes over the
            // permissions written in the invite, or an empty object when it has none.
            if (!server.roleIn(businessId, context.userId))
                server.table(QStringLiteral("business_members"))
                    .push_back(Json{{"business_id", sstr(businessId)},
                                    {"user_id", sstr(context.userId)},
                                    {"role", "seller"},
                                    {"is_active", true},
                                    {"permissions", invite->value("permissions", Json::object())},
                                    {"created_at", sstr(nowText(server))}});
            // The name the seller typed is the one the owner sees.
            if (const QString name = textParam(params, "p_name"); !name.isEmpty())
                setProfile(server, context.userId, Json(sstr(name.left(60))));
            return Json{{"business_id", sstr(businessId)}};
        });
}

// Codes have to be unique once normalized, which is not checked: "ab-12" and "AB12" are the same
// code, and findRow reaches only the first of them. The time is converted to UTC before it becomes
// text.
void addInvite(TestBackend& backend, const QString& businessId, const QString& code,
               const QDateTime& expiresAt) {
    backend.table(QStringLiteral("business_invites"))
        .push_back(Json{{"code", sstr(normalizedCode(code))},
                        {"business_id", sstr(businessId)},
                        {"expires_at", sstr(expiresAt.toUTC().toString(Qt::ISODateWithMs))},
                        {"used_by", nullptr}});
}

} // namespace verallo
