/*
 * Runs the account and business settings of the test backend: feedback, deleting an account, and
 * closing, renaming and dressing up a business. The handlers that write check what they require
 * first and then change the tables directly. The two limits over time keep no counters; they count
 * dated rows in "feedback" and "business_renames" against the backend's clock, so moving that
 * clock forward frees them. Closing a business and deleting its last administrator's account share
 * closeFor. Who may call is settled at registration, not in the handlers.
 */
#include "support/backend/settings_procedures.h"

#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDateTime>
#include <QTimeZone>

namespace verallo {

namespace {

using namespace procedures;

// Counted per user, over the 3600 seconds before the call.
constexpr int kFeedbackPerHour = 5;
// Compared with QString::size() after trimming, so it counts UTF-16 units: most letters are one,
// many emoji two.
constexpr int kFeedbackLimit = 2000;
constexpr int kRenamesPerWindow = 2;
// The window slides: it reaches back 2,592,000 seconds from the moment of the call and does not
// follow calendar months.
constexpr qint64 kRenameWindowSeconds = 30 * 24 * 3600;
// Both bounds are allowed lengths, measured after trimming.
constexpr int kNameMin = 2;
constexpr int kNameMax = 60;

// A row without the key gives an invalid time, which Qt orders before every valid one, so the
// limits below do not count such a row.
QDateTime timeOf(const Json& row, const char* key) {
    return QDateTime::fromString(qstr(row.value(key, std::string())), Qt::ISODateWithMs);
}

// Gives the stored row itself, so assignments to the result change the table. An unknown business
// gets the answer an outsider gets, and callers need no null check.
Json& businessOf(TestBackend& backend, const QString& business) {
    for (Json& row : backend.table(QStringLiteral("businesses")))
        if (row.value("id", Json()) == sstr(business))
            return row;
    throw RpcError::business(QStringLiteral("NOT_A_MEMBER"), 403);
}

// The limit is tested last and counts stored rows only, so a message refused for its kind or
// length uses up nothing.
Json sendFeedback(const Json& params, const RequestContext& context) {
    static const std::vector<std::string> kinds{"idea", "error", "otro"};
    const std::string kind = sstr(text(params, "p_kind"));
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
        throw RpcError::business(QStringLiteral("INVALID_KIND"));
    const QString message = text(params, "p_message").trimmed();
    if (message.isEmpty() || message.size() > kFeedbackLimit)
        throw RpcError::business(QStringLiteral("INVALID_MESSAGE"));
    TestBackend& server = context.backend;
    // The comparison is strict, so a message exactly an hour old no longer counts. After five
    // messages between 10:00 and 10:20, the next is accepted from 11:00 on.
    const QDateTime hourAgo = server.clock().now().addSecs(-3600);
    int recent = 0;
    for (const Json& row : server.table(QStringLiteral("feedback")))
        if (row.value("user_id", Json()) == sstr(context.userId) && timeOf(row, "created_at") > hourAgo)
            ++recent;
    if (recent >= kFeedbackPerHour)
        throw RpcError::business(QStringLiteral("RATE_LIMITED"), 429);
    server.table(QStringLiteral("feedback"))
        .push_back(Json{{"id", newId()},
                        {"user_id", sstr(context.userId)},
                        {"kind", kind},
                        {"message", sstr(message)},
                        {"app_version", sstr(text(params, "p_app_version"))},
                        {"created_at", nowIso(server)}});
    return nullptr;
}

// Every active membership of `business` ends: nobody works in it any more.
void closeFor(TestBackend& backend, const QString& business, const QString& by) {
    // The lookup comes first because it can throw, and then no membership has been touched yet.
    // The membership rows are kept, only switched off.
    Json& row = businessOf(backend, business);
    row["closed_at"] = nowIso(backend);
    row["closed_by"] = sstr(by);
    for (Json& member : backend.table(QStringLiteral("business_members")))
        if (member.value("business_id", Json()) == sstr(business))
            member["is_active"] = false;
}

// Proves who is asking, closes the businesses left without an administrator, then removes the
// memberships and the account. The order matters: the search for other administrators reads the
// membership rows that are erased afterwards.
Json deleteMyAccount(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const Json user = server.userJson(context.userId);
    // The presence of the token chooses the way, even when a password comes along; a token that
    // fails does not fall back to the password. Its address must be the account's own, upper and
    // lower case aside.
    if (params.contains("p_id_token")) {
        const std::optional<QString> google = server.googleEmailOf(text(params, "p_id_token"));
        if (!google || google->compare(qstr(user.value("email", std::string())), Qt::CaseInsensitive) != 0)
            throw RpcError::business(QStringLiteral("REAUTH_REQUIRED"), 403);
    } else {
        const QString password = text(params, "p_password");
        if (password.isEmpty())
            throw RpcError::business(QStringLiteral("PASSWORD_REQUIRED"));
        if (!server.passwordMatchesUser(context.userId, password))
            throw RpcError::business(QStringLiteral("INVALID_PASSWORD"), 403);
    }
    // A business whose only administrator leaves is closed; in the others the account simply goes.
    QStringList owned;
    // Only active administrator memberships count, and a row without "is_active" is not active.
    // The list is complete before the next loop starts, since closeFor switches off rows of this
    // same table.
    for (const Json& member : server.table(QStringLiteral("business_members")))
        if (member.value("user_id", Json()) == sstr(context.userId) &&
            member.value("role", Json()) == "admin" && member.value("is_active", Json()) == true)
            owned << qstr(member.value("business_id", std::string()));
    // An inactive administrator does not keep a business open. Someone who is alone in business A
    // and shares B with another active administrator closes A, while B only loses the membership.
    for (const QString& business : owned) {
        bool another = false;
        for (const Json& member : server.table(QStringLiteral("business_members")))
            another = another ||
                      (member.value("business_id", Json()) == sstr(business) &&
                       member.value("user_id", Json()) != sstr(context.userId) &&
                       member.value("role", Json()) == "admin" && member.value("is_active", Json()) == true);
        if (!another)
            closeFor(server, business, context.userId);
    }
    // All of the user's memberships go, whatever their role or state. Erasing moves the later rows
    // up, so the loop goes on from the iterator erase returns and steps forward only past a kept
    // row.
    Json& members = server.table(QStringLiteral("business_members"));
    for (auto it = members.begin(); it != members.end();)
        it = it->value("user_id", Json()) == sstr(context.userId) ? members.erase(it) : it + 1;
    server.removeUser(context.userId);
    return Json{{"ok", true}};
}

// The typed name is trimmed before it is compared, the stored one is not. An unknown business is
// refused during the comparison, before anything is closed.
Json closeBusiness(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    // The name is compared as it is: the screen's own check ignores case, the server's does not.
    if (text(params, "p_confirm_name").trimmed() !=
        qstr(businessOf(server, business).value("name", std::string())))
        throw RpcError::business(QStringLiteral("NAME_MISMATCH"));
    closeFor(server, business, context.userId);
    return nullptr;
}

// Works out the allowance from the log of renames. With one rename 31 days ago and one yesterday,
// only the second counts and 1 is left. The result does not go below 0, even if the log holds more
// rows than the limit.
int renamesLeft(TestBackend& backend, const QString& business) {
    const QDateTime since = backend.clock().now().addSecs(-kRenameWindowSeconds);
    int used = 0;
    for (const Json& row : backend.table(QStringLiteral("business_renames")))
        if (row.value("business_id", Json()) == sstr(business) && timeOf(row, "renamed_at") > since)
            ++used;
    return std::max(0, kRenamesPerWindow - used);
}

// Uses the same count that renameBusiness enforces, so the number shown and the refusal agree.
Json renameInfo(const Json& params, const RequestContext& context) {
    return Json{{"remaining", renamesLeft(context.backend, text(params, "p_business"))}};
}

Json renameBusiness(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString business = text(params, "p_business");
    const QString name = text(params, "p_name").trimmed();
    if (name.size() < kNameMin || name.size() > kNameMax)
        throw RpcError::business(QStringLiteral("INVALID_NAME"));
    // Every accepted call uses up one rename, even when the new name equals the old one.
    if (renamesLeft(server, business) < 1)
        throw RpcError::business(QStringLiteral("RENAME_LIMIT"));
    // The name is written before the log row, so an unknown business throws here without using up
    // a rename.
    businessOf(server, business)["name"] = sstr(name);
    server.table(QStringLiteral("business_renames"))
        .push_back(Json{{"id", newId()}, {"business_id", sstr(business)}, {"renamed_at", nowIso(server)}});
    // Counted again after the new log row: the first rename in a window answers 1, the second 0.
    return Json{{"remaining", renamesLeft(server, business)}};
}

// A zone is accepted when Qt can load it by its identifier, such as "America/Havana", and is
// stored as it was sent.
Json setBusinessTimezone(const Json& params, const RequestContext& context) {
    const QString zone = text(params, "p_timezone");
    if (zone.isEmpty() || !QTimeZone(zone.toUtf8()).isValid())
        throw RpcError::business(QStringLiteral("INVALID_TIMEZONE"));
    businessOf(context.backend, text(params, "p_business"))["timezone"] = sstr(zone);
    return nullptr;
}

bool isTextOrNull(const Json& value) {
    return value.is_null() || value.is_string();
}

// Replaces the whole brand, so the caller must send all six keys, with null or empty values for
// those not in use.
Json setBusinessBrand(const Json& params, const RequestContext& context) {
    const Json brand = params.value("p_brand", Json());
    static const std::vector<std::string> keys{"accent",   "tagline",   "promo_text",
                                               "logo_url", "cover_url", "banner_urls"};
    // The size and the presence of each key together demand exactly these keys: five fail on the
    // size, and six with one misspelled fail on the missing one.
    bool valid = brand.is_object() && brand.size() == keys.size();
    for (const std::string& key : keys)
        valid = valid && brand.contains(key);
    // The test of `valid` must stay in front: reading an absent key of a const Json is undefined,
    // and the && chain stops before that.
    valid = valid && isTextOrNull(brand["accent"]) && brand["tagline"].is_string() &&
            brand["promo_text"].is_string() && isTextOrNull(brand["logo_url"]) &&
            isTextOrNull(brand["cover_url"]) && brand["banner_urls"].is_array();
    if (valid)
        for (const Json& banner : brand["banner_urls"])
            valid = valid && banner.is_string();
    // `!valid` comes first so that the texts are only read once they are known to be strings.
    // Lengths are taken after conversion to QString, so "ñ" counts as one and not as its two UTF-8
    // bytes.
    if (!valid || qstr(brand["tagline"].get<std::string>()).size() > 120 ||
        qstr(brand["promo_text"].get<std::string>()).size() > 140)
        throw RpcError::business(QStringLiteral("INVALID_BRAND"));
    businessOf(context.backend, text(params, "p_business"))["brand"] = brand;
    return nullptr;
}

Json setProductFeatured(const Json& params, const RequestContext& context) {
    const Json featured = params.value("p_featured", Json());
    // Only a JSON true or false will do; 1 or the text "true" is refused.
    if (!featured.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    existingProduct(context.backend, text(params, "p_business"), text(params, "p_product"))["is_featured"] =
        featured;
    return nullptr;
}

} // namespace

// Writes the same six keys setBusinessBrand demands, straight into the row and without its checks.
void seedDemoBrand(TestBackend& backend, const QString& businessId) {
    businessOf(backend, businessId)["brand"] = Json{{"accent", "#FF9500"},
                                                    {"tagline", "Lo de siempre, a buen precio"},
                                                    {"promo_text", "Los viernes, 2x1 en refrescos"},
                                                    {"logo_url", nullptr},
                                                    {"cover_url", nullptr},
                                                    {"banner_urls", Json::array()}};
    // The first two products of this business in table order become featured and the rest are set
    // to false, whatever they held before. Other businesses' products do not advance the count.
    int featured = 0;
    for (Json& product : backend.table(QStringLiteral("products")))
        if (product.value("business_id", Json()) == sstr(businessId))
            product["is_featured"] = featured++ < 2;
}

void installSettingsProcedures(TestBackend& backend) {
    // The tables exist before their first rows, as the server's do.
    backend.table(QStringLiteral("feedback"));
    backend.table(QStringLiteral("business_renames"));
    backend.registerProcedure(QStringLiteral("send_feedback"),
                              ProcedureParams{{"p_kind", "p_message", "p_app_version"}}, sendFeedback,
                              Access::SignedIn);
    // Both parameters are optional here because a call proves itself with one or the other; the
    // handler decides which it needs.
    backend.registerProcedure(QStringLiteral("delete_my_account"),
                              ProcedureParams{{}, {"p_password", "p_id_token"}}, deleteMyAccount,
                              Access::SignedIn);
    // The procedures from here on act on the business named in "p_business" and leave the check of
    // the caller's role to this registration.
    backend.registerProcedure(QStringLiteral("close_business"),
                              ProcedureParams{{"p_business", "p_confirm_name"}}, closeBusiness,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("rename_info"), ProcedureParams{{"p_business"}}, renameInfo,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("rename_business"), ProcedureParams{{"p_business", "p_name"}},
                              renameBusiness, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_business_timezone"),
                              ProcedureParams{{"p_business", "p_timezone"}}, setBusinessTimezone,
                              Access::Admin);
    backend.registerProcedure(QStringLiteral("set_business_brand"),
                              ProcedureParams{{"p_business", "p_brand"}}, setBusinessBrand, Access::Admin);
    backend.registerProcedure(QStringLiteral("set_product_featured"),
                              ProcedureParams{{"p_business", "p_product", "p_featured"}}, setProductFeatured,
                              Access::Admin);
}

} // namespace verallo
