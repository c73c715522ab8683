/*
 * The platform administrators' side of the test backend: figures, moderation of shop catalogues,
 * suspension of users, the audit trail, feedback and usage counters. Each procedure reads the
 * backend's in-memory tables afresh, so a change made by one call shows in the next. The
 * procedures that change something check their parameters first, then write, then add an audit
 * row. Lists are copied out of their tables, sorted and cut, which leaves the tables in insertion
 * order. Tests fill the same tables through the helpers at the end, and installPlatformProcedures
 * must register the procedures before they can be called.
 */
#include "support/backend/platform_procedures.h"

#include "support/backend/procedure_support.h"
#include "support/backend/test_backend.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <limits>
#include <map>

namespace verallo {

namespace {

using namespace procedures;

const QString kAdmins = QStringLiteral("platform_admins");
const QString kAccounts = QStringLiteral("platform_accounts");
const QString kReports = QStringLiteral("catalog_reports");
const QString kAudit = QStringLiteral("platform_audit");
const QString kUsage = QStringLiteral("usage_counters");

// The lists of shops and users are cut at kListLimit whatever the caller sends, while kAuditMax
// and kFeedbackMax are ceilings for a limit that the caller chooses.
constexpr int kNoteLimit = 300;
constexpr int kListLimit = 200;
constexpr int kAuditMax = 500;
constexpr int kFeedbackMax = 200;
// Today's figures look at the most recent shops only: counting every shop's sales is too slow for the
// server.
constexpr int kRecentShops = 40;

// A missing, null or non-string column reads as empty text, so rows with gaps can still be
// searched and sorted.
QString textOf(const Json& row, const char* key) {
    const Json value = row.value(key, Json());
    return value.is_string() ? qstr(value.get<std::string>()) : QString();
}

// Only a JSON true counts: a missing column, null, 1 or "true" all read as false.
bool isUp(const Json& row, const char* key) {
    return row.value(key, Json()) == Json(true);
}

// The note of an action: text of at most 300 characters, trimmed.
QString noteOf(const Json& params) {
    const Json note = params.value("p_note", Json());
    // A missing note is refused, but an empty one is accepted: the caller has to send the
    // parameter even with nothing to say.
    if (!note.is_string())
        throw RpcError::business(QStringLiteral("INVALID_NOTE"));
    const QString trimmed = qstr(note.get<std::string>()).trimmed();
    // Measured after trimming, so surrounding spaces don't use up the limit: 300 characters pass
    // and 301 are refused. QString counts UTF-16 units, so a character outside the basic plane,
    // such as most emoji, takes two.
    if (trimmed.size() > kNoteLimit)
        throw RpcError::business(QStringLiteral("INVALID_NOTE"));
    return trimmed;
}

// Nothing is converted: 0, 1, "true" and a missing parameter are refused, so that a malformed call
// can't hide a shop or suspend a user by accident.
bool flag(const Json& params, const char* key) {
    const Json value = params.value(key, Json());
    if (!value.is_boolean())
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    return value.get<bool>();
}

int limitOf(const Json& params, const char* key, int max) {
    const Json value = params.value(key, Json());
    if (!value.is_number_integer())
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    // A value out of range is pulled to the nearest end instead of refused: with a maximum of 500,
    // 1000 becomes 500 and -5 becomes 0, which gives an empty list.
    return std::clamp(int(value.get<qint64>()), 0, max);
}

// Gives the first matching row, or nullptr. The pointer goes into the table itself, so writing
// through it changes the stored row, and it must not be kept past an insertion into that table,
// which may move the rows.
Json* rowWith(TestBackend& backend, const QString& table, const char* column, const QString& value) {
    for (Json& row : backend.table(table))
        if (row.value(column, Json()) == sstr(value))
            return &row;
    return nullptr;
}

// Empty for an id that belongs to no user. The lists turn that into null.
QString emailOf(TestBackend& backend, const QString& userId) {
    const Json user = backend.userJson(userId);
    return user.is_object() ? textOf(user, "email") : QString();
}

// Called after the change has been made. A refused call throws earlier and so leaves no trace
// here. The actor is the signed-in caller, and an empty note is stored as null.
void audit(TestBackend& backend, const RequestContext& context, const char* action, const char* targetType,
           const QString& targetId, const QString& note) {
    backend.table(kAudit).push_back(Json{{"id", newId()},
                                         {"action", action},
                                         {"created_at", nowIso(backend)},
                                         {"actor_id", sstr(context.userId)},
                                         {"target_type", targetType},
                                         {"target_id", sstr(targetId)},
                                         {"note", note.isEmpty() ? Json(nullptr) : Json(sstr(note))}});
}

// An empty search matches every row, even one whose text is empty. Both callers trim the search
// first, so one made of spaces lists everything too.
bool contains(const QString& haystack, const QString& needle) {
    return needle.isEmpty() || haystack.contains(needle, Qt::CaseInsensitive);
}

int countRows(TestBackend& backend, const QString& table, const std::function<bool(const Json&)>& keep) {
    const Json& rows = backend.table(table);
    return int(std::count_if(rows.begin(), rows.end(), keep));
}

bool ofBusiness(const Json& row, const Json& business) {
    return row.value("business_id", Json()) == business.value("id", Json());
}

// Any other value, or none at all, counts as visible. That is why the lists answer "ok" for a shop
// that was never moderated.
bool isHidden(const Json& business) {
    return business.value("moderation_status", Json()) == "hidden";
}

// The owner of a shop: its first active administrator, or the last one of a closed shop.
QString ownerOf(TestBackend& backend, const Json& business) {
    QString former;
    for (const Json& member : backend.table(QStringLiteral("business_members"))) {
        if (!ofBusiness(member, business) || member.value("role", Json()) != "admin")
            continue;
        if (isUp(member, "is_active"))
            return textOf(member, "user_id");
        // Overwritten by each inactive administrator, so the last in table order remains. With
        // inactive A, then inactive B, the answer is B; an active C anywhere in the table wins
        // over both. A shop without administrators gives empty text.
        former = textOf(member, "user_id");
    }
    return former;
}

std::vector<Json> accounts(TestBackend& backend) {
    std::vector<Json> users;
    const Json all = backend.accountsJson();
    // Only the id and email are carried over, so nothing else that accountsJson holds about a user
    // reaches the answers built from this list.
    for (const Json& user : all["users"])
        users.push_back(Json{{"id", user["id"]}, {"email", user["email"]}});
    return users;
}

bool isSuspended(TestBackend& backend, const QString& userId) {
    // Users get a row in this table only when something is recorded about them. No row means not
    // suspended.
    const Json* row = rowWith(backend, kAccounts, "user_id", userId);
    return row && isUp(*row, "suspended");
}

bool recentEnough(TestBackend& backend, const Json& row, const char* column, int days) {
    const QDateTime at = instantOf(row.value(column, Json()));
    // A sliding window down to the minute, not whole days: with the clock at 31 May 10:00 UTC and
    // 30 days, a row counts from 1 May 10:00 on. A time that can't be read never counts.
    return at.isValid() && at >= backend.clock().now().toUTC().addDays(-days);
}

// Open to any signed-in user, unlike the rest, so that the app can ask whether to offer the
// platform screens: an ordinary user gets an answer, not an error.
Json isPlatformAdminCall(const Json&, const RequestContext& context) {
    return context.backend.isPlatformAdmin(context.userId);
}

Json overview(const Json&, const RequestContext& context) {
    TestBackend& server = context.backend;
    int users = 0, suspended = 0;
    for (const Json& user : accounts(server)) {
        ++users;
        suspended += isSuspended(server, qstr(user["id"].get<std::string>())) ? 1 : 0;
    }
    int businesses = 0, catalogs = 0, hidden = 0;
    for (const Json& business : server.table(QStringLiteral("businesses"))) {
        // A closed shop drops out of "businesses" and "catalogs_active", but if its catalogue is
        // hidden it still counts in "hidden".
        const bool open = business.value("closed_at", Json()).is_null();
        businesses += open ? 1 : 0;
        catalogs += open && isUp(business, "catalog_enabled") && !isHidden(business) ? 1 : 0;
        hidden += isHidden(business) ? 1 : 0;
    }
    return Json{
        {"users", users},
        {"suspended", suspended},
        {"businesses", businesses},
        {"catalogs_active", catalogs},
        {"open_reports",
         countRows(server, kReports, [](const Json& row) { return row.value("status", Json()) == "open"; })},
        {"hidden", hidden},
        {"sales_30d", countRows(server, QStringLiteral("sales"),
                                [&](const Json& row) {
                                    // Sales count only when completed, whereas the orders below
                                    // count in whatever status they are.
                                    return row.value("status", Json()) == "completed" &&
                                           recentEnough(server, row, "sold_at", 30);
                                })},
        {"orders_30d", countRows(server, QStringLiteral("catalog_orders"), [&](const Json& row) {
             return recentEnough(server, row, "created_at", 30);
         })}};
}

Json listReports(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString status = text(params, "p_status");
    std::vector<Json> reports;
    for (const Json& report : server.table(kReports))
        if (textOf(report, "status") == status)
            reports.push_back(report);
    // Newest first. Comparing the times as text works only while they share one ISO format and
    // zone, so rows added to the table must keep to it. The stable sort leaves reports of the same
    // instant in table order.
    std::stable_sort(reports.begin(), reports.end(), [](const Json& a, const Json& b) {
        return textOf(a, "created_at") > textOf(b, "created_at");
    });
    Json rows = Json::array();
    for (const Json& report : reports) {
        const Json* business =
            rowWith(server, QStringLiteral("businesses"), "id", textOf(report, "business_id"));
        // A report whose shop no longer exists is left out, since there would be no name or
        // catalogue to show.
        if (!business)
            continue;
        // Counts the shop's open reports whatever status is being listed: a resolved report shows
        // 2 if the shop has two others still open, and 0 if it has none.
        const int open = countRows(server, kReports, [&](const Json& other) {
            return other.value("business_id", Json()) == report.value("business_id", Json()) &&
                   other.value("status", Json()) == "open";
        });
        // "id", "reason" and "created_at" are read without a default, so every report row has to
        // carry them, as those from addCatalogReport do.
        rows.push_back(Json{{"id", report["id"]},
                            {"business_name", business->value("name", Json())},
                            {"catalog_slug", business->value("catalog_slug", Json())},
                            {"moderation_status", isHidden(*business) ? "hidden" : "ok"},
                            {"reports_for_business", open},
                            {"reason", report["reason"]},
                            {"created_at", report["created_at"]},
                            {"detail", report.value("detail", Json())}});
    }
    return rows;
}

// The shop's catalogue screen shows the note of a hidden catalogue to its owner.
void moderate(Json& business, bool hidden, const QString& note) {
    business["moderation_status"] = hidden ? "hidden" : "ok";
    // Restoring clears the note even when the call brings one. That text is then found only in the
    // audit row.
    business["moderation_note"] = hidden && !note.isEmpty() ? Json(sstr(note)) : Json(nullptr);
}

const char* reportAction(const QString& action) {
    if (action == QLatin1String("dismiss"))
        return "report.dismiss";
    // Anything but "dismiss" and "hide" falls through to the restore action, so the caller must
    // have checked the action already, as resolveReport does.
    return action == QLatin1String("hide") ? "catalog.hide" : "catalog.restore";
}

Json resolveReport(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString action = text(params, "p_action");
    if (action != QLatin1String("dismiss") && action != QLatin1String("hide") &&
        action != QLatin1String("restore"))
        throw RpcError::business(QStringLiteral("INVALID_VALUE"));
    // The note is checked before the report is looked up, so a bad note gives INVALID_NOTE even
    // when the report doesn't exist.
    const QString note = noteOf(params);
    Json* report = rowWith(server, kReports, "id", text(params, "p_report"));
    if (!report)
        throw RpcError::business(QStringLiteral("NOT_FOUND"), 404);
    const QString businessId = textOf(*report, "business_id");
    // Dismissing closes the report and leaves the shop alone; the other two actions change the
    // shop as well. The shop is looked up before the first write, so NOT_FOUND leaves both rows as
    // they were. Only this report is closed: others about the same shop stay open.
    if (action != QLatin1String("dismiss")) {
        Json* business = rowWith(server, QStringLiteral("businesses"), "id", businessId);
        if (!business)
            throw RpcError::business(QStringLiteral("NOT_FOUND"), 404);
        moderate(*business, action == QLatin1String("hide"), note);
    }
    (*report)["status"] = action == QLatin1String("dismiss") ? "dismissed" : "resolved";
    (*report)["resolved_at"] = nowIso(server);
    // The audit target is the report, even when the shop was hidden or restored.
    // setBusinessModeration logs the same two actions with the shop as target, so a search of the
    // trail by shop id finds only those.
    audit(server, context, reportAction(action), "report", textOf(*report, "id"), note);
    return nullptr;
}

Json listBusinesses(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString search = text(params, "p_search").trimmed();
    std::vector<Json> found;
    for (const Json& business : server.table(QStringLiteral("businesses"))) {
        // Worked out before the filter, because the search also looks at the owner's email.
        // ownerOf still names somebody for a closed shop, so closed shops can be found that way
        // too.
        const QString owner = emailOf(server, ownerOf(server, business));
        if (!contains(textOf(business, "name"), search) && !contains(owner, search) &&
            !contains(textOf(business, "catalog_slug"), search))
            continue;
        // Shared by the three counts below. It refers to the loop's current shop, so it mustn't
        // outlive this turn of the loop.
        const auto mine = [&](const Json& row) { return ofBusiness(row, business); };
        found.push_back(
            Json{{"id", business["id"]},
                 {"name", business.value("name", Json())},
                 {"closed_at", business.value("closed_at", Json())},
                 {"owner_email", owner.isEmpty() ? Json(nullptr) : Json(sstr(owner))},
                 {"products", countRows(server, QStringLiteral("products"), mine)},
                 {"sales", countRows(server, QStringLiteral("sales"), mine)},
                 {"members", countRows(server, QStringLiteral("business_members"),
                                       [&](const Json& row) { return mine(row) && isUp(row, "is_active"); })},
                 {"catalog_enabled", isUp(business, "catalog_enabled")},
                 {"catalog_slug", business.value("catalog_slug", Json())},
                 {"moderation_status", isHidden(business) ? "hidden" : "ok"}});
    }
    // Compared by the locale's rules, so that accented names sort where a reader expects them and
    // not after "z".
    std::stable_sort(found.begin(), found.end(), [](const Json& a, const Json& b) {
        return textOf(a, "name").localeAwareCompare(textOf(b, "name")) < 0;
    });
    // Cut after sorting, so the 200 that remain are the first by name and not the first in the
    // table. Anything beyond them is reached by a narrower search.
    if (found.size() > size_t(kListLimit))
        found.resize(kListLimit);
    return Json(found);
}

Json setBusinessModeration(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const bool hidden = flag(params, "p_hidden");
    const QString note = noteOf(params);
    // Looked up after the flag and the note are checked, so nothing is written when any of the
    // three is wrong.
    Json* business = rowWith(server, QStringLiteral("businesses"), "id", text(params, "p_business"));
    if (!business)
        throw RpcError::business(QStringLiteral("NOT_FOUND"), 404);
    // Acts on the shop alone: open reports about it keep their status until admin_resolve_report
    // closes them.
    moderate(*business, hidden, note);
    audit(server, context, hidden ? "catalog.hide" : "catalog.restore", "business", textOf(*business, "id"),
          note);
    return nullptr;
}

Json listUsers(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const QString search = text(params, "p_search").trimmed();
    std::vector<Json> found;
    for (const Json& user : accounts(server)) {
        const QString id = textOf(user, "id");
        if (!contains(textOf(user, "email"), search))
            continue;
        // Null for a user about whom nothing was recorded; both times are then answered as null.
        const Json* times = rowWith(server, kAccounts, "user_id", id);
        found.push_back(
            Json{{"id", user["id"]},
                 {"email", user["email"]},
                 {"created_at", times ? times->value("created_at", Json()) : Json(nullptr)},
                 {"last_sign_in_at", times ? times->value("last_sign_in_at", Json()) : Json(nullptr)},
                 {"businesses", countRows(server, QStringLiteral("business_members"),
                                          [&](const Json& row) {
                                              // Counts active memberships in any role, so a
                                              // seller's shops are included and shops the user has
                                              // left are not.
                                              return row.value("user_id", Json()) == sstr(id) &&
                                                     isUp(row, "is_active");
                                          })},
                 {"suspended", isSuspended(server, id)}});
    }
    // Plain text order, unlike the shop names, as emails don't need the locale's rules.
    std::stable_sort(found.begin(), found.end(),
                     [](const Json& a, const Json& b) { return textOf(a, "email") < textOf(b, "email"); });
    if (found.size() > size_t(kListLimit))
        found.resize(kListLimit);
    return Json(found);
}

// Finds or creates the user's row. A new one holds null times and no suspension, which is what
// listUsers shows for a user without a row, so creating it changes no answer. The reference is
// good only until another row is added to the table.
Json& accountRow(TestBackend& backend, const QString& userId) {
    if (Json* row = rowWith(backend, kAccounts, "user_id", userId))
        return *row;
    backend.table(kAccounts).push_back(Json{{"user_id", sstr(userId)},
                                            {"created_at", nullptr},
                                            {"last_sign_in_at", nullptr},
                                            {"suspended", false}});
    return backend.table(kAccounts).back();
}

Json setUserSuspended(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const bool suspended = flag(params, "p_suspended");
    const QString note = noteOf(params);
    const QString userId = text(params, "p_user");
    // Checked before accountRow, which would otherwise create a row for a user who doesn't exist.
    if (!server.userJson(userId).is_object())
        throw RpcError::business(QStringLiteral("USER_NOT_FOUND"), 404);
    // Applies whatever the flag says: administrators can't reactivate themselves through this call
    // either.
    if (userId == context.userId)
        throw RpcError::business(QStringLiteral("CANNOT_SUSPEND_SELF"));
    accountRow(server, userId)["suspended"] = suspended;
    audit(server, context, suspended ? "user.suspend" : "user.reactivate", "user", userId, note);
    return nullptr;
}

Json listAudit(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const int limit = limitOf(params, "p_limit", kAuditMax);
    // Sorted as a copy, so that the trail itself stays in the order it was written.
    std::vector<Json> entries(server.table(kAudit).begin(), server.table(kAudit).end());
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
        return textOf(a, "created_at") > textOf(b, "created_at");
    });
    Json rows = Json::array();
    for (const Json& entry : entries) {
        // Tested before adding a row, so a limit of 0 answers an empty list.
        if (int(rows.size()) >= limit)
            break;
        const QString actor = emailOf(server, textOf(entry, "actor_id"));
        rows.push_back(Json{{"action", entry["action"]},
                            {"created_at", entry["created_at"]},
                            {"actor_email", actor.isEmpty() ? Json(nullptr) : Json(sstr(actor))},
                            {"target_type", entry.value("target_type", Json())},
                            {"target_id", entry.value("target_id", Json())},
                            {"note", entry.value("note", Json())}});
    }
    return rows;
}

Json listFeedback(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const int limit = limitOf(params, "p_limit", kFeedbackMax);
    // No ceiling besides the largest int: an offset past the last item is valid and answers an
    // empty page.
    const int offset = limitOf(params, "p_offset", std::numeric_limits<int>::max());
    // A missing kind and a null one both mean every kind. A kind that no row has matches nothing,
    // and isn't an error.
    const bool filtered = params.contains("p_kind") && !params["p_kind"].is_null();
    const QString kind = text(params, "p_kind");
    std::vector<Json> items;
    for (const Json& row : server.table(QStringLiteral("feedback")))
        if (!filtered || textOf(row, "kind") == kind)
            items.push_back(row);
    std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
        return textOf(a, "created_at") > textOf(b, "created_at");
    });
    Json rows = Json::array();
    // The offset counts the filtered and sorted items, newest first: of 4 items, offset 1 and
    // limit 2 answer the second and third newest.
    for (size_t i = size_t(offset); i < items.size() && int(rows.size()) < limit; ++i)
        rows.push_back(Json{{"kind", items[i]["kind"]},
                            {"message", items[i].value("message", Json())},
                            {"app_version", items[i].value("app_version", Json())},
                            {"created_at", items[i].value("created_at", Json())}});
    return rows;
}

Json stats(const Json& params, const RequestContext& context) {
    TestBackend& server = context.backend;
    const Json daysParam = params.value("p_days", Json());
    // Anything but an integer becomes 0, which the next check refuses along with every period
    // other than the three allowed.
    const int days = daysParam.is_number_integer() ? int(daysParam.get<qint64>()) : 0;
    if (days != 7 && days != 30 && days != 90)
        throw RpcError::business(QStringLiteral("INVALID_PERIOD"));
    const QDate today = server.clock().now().toUTC().date();
    // Today is one of the days, hence the minus one: for 7 days on 10 May the period runs from 4
    // May to 10 May, both included.
    const QString from = today.addDays(-(days - 1)).toString(Qt::ISODate);
    const QString to = today.toString(Qt::ISODate);
    Json series = Json::array();
    std::map<std::string, qint64> totals;
    for (const Json& row : server.table(kUsage)) {
        const QString day = textOf(row, "day");
        // ISO dates have a fixed width with the year first, so comparing them as text is comparing
        // them as dates. A row without a day reads as empty text, sorts before `from` and is
        // skipped.
        if (day < from || day > to)
            continue;
        const qint64 n = row.value("n", Json(0)).get<qint64>();
        series.push_back(Json{{"key", row["key"]}, {"day", row["day"]}, {"n", n}});
        // A key starts at 0 on its first row, so 5 and 7 on two days of the period give a total of
        // 12. Keys without rows in the period don't appear at all.
        totals[row["key"].get<std::string>()] += n;
    }
    Json totalsJson = Json::object();
    for (const auto& [key, n] : totals)
        totalsJson[key] = n;
    // Today's sales of the most recently made shops.
    std::vector<Json> shops(server.table(QStringLiteral("businesses")).begin(),
                            server.table(QStringLiteral("businesses")).end());
    // Newest first, so that the cut below keeps the most recently made shops. A shop without
    // "created_at" sorts last and is the first to be dropped.
    std::stable_sort(shops.begin(), shops.end(), [](const Json& a, const Json& b) {
        return textOf(a, "created_at") > textOf(b, "created_at");
    });
    if (shops.size() > size_t(kRecentShops))
        shops.resize(kRecentShops);
    int sellingToday = 0, salesToday = 0;
    for (const Json& shop : shops) {
        const int sold = countRows(server, QStringLiteral("sales"), [&](const Json& sale) {
            return ofBusiness(sale, shop) && sale.value("status", Json()) == "completed" &&
                   instantOf(sale.value("sold_at", Json())).date() == today;
        });
        // A shop counts once however much it sold, while its sales all add up: shops with 3, 0 and
        // 2 sales give 2 shops selling and 5 sales.
        sellingToday += sold > 0 ? 1 : 0;
        salesToday += sold;
    }
    // "users" and "businesses" cover the whole platform. Only the two figures of today are limited
    // to the recent shops, so they can't be divided by "businesses" to get a share.
    return Json{
        {"days", days},
        {"from", sstr(from)},
        {"series", series},
        {"totals", totalsJson},
        {"users", int(accounts(server).size())},
        {"businesses", countRows(server, QStringLiteral("businesses"),
                                 [](const Json& row) { return row.value("closed_at", Json()).is_null(); })},
        {"businesses_selling_today", sellingToday},
        {"sales_today", salesToday}};
}

} // namespace

void addPlatformAdmin(TestBackend& backend, const QString& userId) {
    // Calling this again for the same user adds no second row.
    if (!backend.isPlatformAdmin(userId))
        backend.table(kAdmins).push_back(Json{{"user_id", sstr(userId)}});
}

void setAccountTimes(TestBackend& backend, const QString& userId, const QString& createdAt,
                     const QString& lastSignInAt) {
    // Sets both times and leaves an existing suspension as it is.
    Json& row = accountRow(backend, userId);
    row["created_at"] = sstr(createdAt);
    row["last_sign_in_at"] = sstr(lastSignInAt);
}

// The new report is open, and its id is returned so that a test can pass it to
// admin_resolve_report. The shop isn't checked here; a report for an unknown shop is stored but
// never listed.
QString addCatalogReport(TestBackend& backend, const QString& businessId, const char* reason,
                         const QString& detail, const QString& createdAt) {
    const std::string id = newId();
    backend.table(kReports).push_back(Json{{"id", id},
                                           {"business_id", sstr(businessId)},
                                           {"reason", reason},
                                           {"detail", detail.isEmpty() ? Json(nullptr) : Json(sstr(detail))},
                                           {"status", "open"},
                                           {"created_at", sstr(createdAt)}});
    return qstr(id);
}

// Keeps one row for each key and day by adding to the one that exists: counting 3 and then 2 for
// the same key and day leaves a single row with 5.
void countUsage(TestBackend& backend, const QString& key, const QString& day, int n) {
    for (Json& row : backend.table(kUsage))
        if (row.value("key", Json()) == sstr(key) && row.value("day", Json()) == sstr(day)) {
            row["n"] = row["n"].get<qint64>() + n;
            return;
        }
    backend.table(kUsage).push_back(Json{{"key", sstr(key)}, {"day", sstr(day)}, {"n", n}});
}

void installPlatformProcedures(TestBackend& backend) {
    for (const QString& table : {kAdmins, kAccounts, kReports, kAudit, kUsage})
        backend.table(table);
    backend.table(QStringLiteral("feedback"));
    backend.registerProcedure(QStringLiteral("is_platform_admin"), ProcedureParams{}, isPlatformAdminCall,
                              Access::SignedIn);
    // Registers with platform administrator access. The procedures don't check the caller's role
    // themselves, so one registered without it would be open to others.
    const auto platform = [&backend](const char* name, ProcedureParams params, Procedure procedure) {
        backend.registerProcedure(QLatin1String(name), std::move(params), std::move(procedure),
                                  Access::PlatformAdmin);
    };
    platform("admin_overview", ProcedureParams{}, overview);
    platform("admin_list_reports", ProcedureParams{{"p_status"}}, listReports);
    platform("admin_resolve_report", ProcedureParams{{"p_report", "p_action", "p_note"}}, resolveReport);
    platform("admin_list_businesses", ProcedureParams{{"p_search"}}, listBusinesses);
    platform("admin_set_business_moderation", ProcedureParams{{"p_business", "p_hidden", "p_note"}},
             setBusinessModeration);
    platform("admin_list_users", ProcedureParams{{"p_search"}}, listUsers);
    platform("admin_set_user_suspended", ProcedureParams{{"p_user", "p_suspended", "p_note"}},
             setUserSuspended);
    platform("admin_list_audit", ProcedureParams{{"p_limit"}}, listAudit);
    // "p_kind" stands in a list of its own, apart from the other two, because listFeedback works
    // without it.
    platform("admin_list_feedback", ProcedureParams{{"p_limit", "p_offset"}, {"p_kind"}}, listFeedback);
    platform("admin_stats", ProcedureParams{{"p_days"}}, stats);
}

// Fills the tables for a demo with the given user as platform administrator. Times are counted
// back from the backend's clock, so the periods of admin_stats have data whatever date the clock
// shows. It adds rows without looking for earlier ones, so a second call would duplicate them.
void seedDemoPlatform(TestBackend& backend, const QString& ownerId) {
    addPlatformAdmin(backend, ownerId);
    const QDateTime now = backend.clock().now().toUTC();
    // A quarter past the given hour, UTC, so many days back: with the clock on 10 May, at(2, 14)
    // is 8 May 14:15.
    const auto at = [&now](int daysAgo, int hour) {
        return QDateTime(now.date().addDays(-daysAgo), QTime(hour, 15), Qt::UTC).toString(Qt::ISODateWithMs);
    };
    setAccountTimes(backend, ownerId, at(200, 9), at(0, 8));
    // Two more shops with their owners: one whose catalogue was reported, one closed.
    struct Shop {
        const char* name;
        const char* slug;
        const char* owner;
        bool closed;
    };
    QStringList shopIds, owners;
    for (const Shop& shop : {Shop{"Dulcería Mayra", "dulceria-mayra", "mayra@example.com", false},
                             Shop{"Ferretería El Tornillo", "el-tornillo", "tornillo@example.com", true}}) {
        const QString owner = backend.addUser(QLatin1String(shop.owner), qstr(newId()));
        owners << owner;
        // The owner of the closed shop last signed in on the day it closed, 60 days ago; the other
        // one came yesterday.
        setAccountTimes(backend, owner, at(120, 10), at(shop.closed ? 60 : 1, 18));
        const QString id = qstr(newId());
        shopIds << id;
        backend.table(QStringLiteral("businesses"))
            .push_back(Json{{"id", sstr(id)},
                            {"name", QString::fromUtf8(shop.name).toStdString()},
                            {"timezone", "America/Havana"},
                            {"settings", Json::object()},
                            {"created_at", sstr(at(120, 10))},
                            {"catalog_enabled", !shop.closed},
                            {"catalog_slug", shop.slug},
                            {"moderation_status", "ok"},
                            {"closed_at", shop.closed ? Json(sstr(at(60, 12))) : Json(nullptr)}});
        // The closed shop's only administrator is inactive, which makes ownerOf fall back to the
        // former one.
        backend.table(QStringLiteral("business_members"))
            .push_back(Json{{"business_id", sstr(id)},
                            {"user_id", sstr(owner)},
                            {"role", "admin"},
                            {"is_active", !shop.closed},
                            {"created_at", sstr(at(120, 10))}});
    }
    // Both reports concern the open shop, so each is listed with 2 in "reports_for_business". The
    // second has no detail and shows how a bare report looks.
    addCatalogReport(backend, shopIds[0], "fraude",
                     QString::fromUtf8("Cobra por adelantado y no entrega los pedidos."), at(2, 14));
    addCatalogReport(backend, shopIds[0], "otro", QString(), at(1, 9));
    // What users said, of every kind.
    const std::vector<std::pair<const char*, const char*>> comments{
        {"idea", "Sería bueno poder imprimir el inventario completo."},
        {"error", "Al cerrar el turno la app se quedó cargando un rato.\nDespués funcionó."},
        {"otro", "¡Gracias por la app! La uso todos los días en la bodega."},
        {"idea",
         "Quisiera ver las ventas por hora del día para saber cuándo poner más personal en el "
         "mostrador, sobre todo los sábados por la mañana, que es cuando más gente viene a comprar."}};
    // Multiplied by 4 after each comment, giving ages of 3, 12, 48 and 192 hours, so the list
    // order is the order above.
    int hoursAgo = 3;
    for (const auto& [kind, message] : comments) {
        backend.table(QStringLiteral("feedback"))
            .push_back(Json{{"id", newId()},
                            {"user_id", sstr(ownerId)},
                            {"kind", kind},
                            {"message", message},
                            {"app_version", "0.26.0"},
                            {"created_at", sstr(now.addSecs(-3600 * hoursAgo).toString(Qt::ISODateWithMs))}});
        hoursAgo *= 4;
    }
    // The usage counters of the last 90 days, slowly growing, with the versions of the app that opened. Each
    // key and day comes once, so the rows go in as they are.
    Json& usage = backend.table(kUsage);
    const auto count = [&usage](const QString& key, const QString& day, int n) {
        usage.push_back(Json{{"key", sstr(key)}, {"day", sstr(day)}, {"n", n}});
    };
    // Day 0 is today and day 89 the oldest, which fills the 90-day period exactly.
    for (int day = 0; day < 90; ++day) {
        const QString date = now.date().addDays(-day).toString(Qt::ISODate);
        // Grows by one every three days: 40 + 0 / 3 = 40 on the oldest day and 40 + 89 / 3 = 69
        // today, in whole numbers.
        const int base = 40 + (89 - day) / 3;
        // The remainder adds a weekly wave to the growth: today gives 69 + 0 = 69, and six days
        // ago 67 + 18 = 85.
        count(QStringLiteral("app:open"), date, base + (day % 7) * 3);
        count(QStringLiteral("app:sale"), date, base * 3 + (day % 5) * 7);
        count(QStringLiteral("web:home"), date, 12 + day % 9);
        if (day % 3 == 0)
            count(QStringLiteral("app:install"), date, 1 + day % 4);
        // Days 0, 10 and so on to 80: nine rows, 18 in total over the 90 days.
        if (day % 10 == 0)
            count(QStringLiteral("dl:64"), date, 2);
        // The last 30 days belong to one version and the earlier 60 to the other. The count is the
        // bare base, so it never exceeds that day's "app:open".
        count(day < 30 ? QStringLiteral("app:open:v0.26.0") : QStringLiteral("app:open:v0.25.2"), date, base);
    }
    // Written straight into the table because audit() stamps the current time and takes the actor
    // from a call, while these entries lie in the past.
    backend.table(kAudit).push_back(Json{{"id", newId()},
                                         {"action", "user.reactivate"},
                                         {"created_at", sstr(at(30, 11))},
                                         {"actor_id", sstr(ownerId)},
                                         {"target_type", "user"},
                                         {"target_id", sstr(owners[1])},
                                         {"note", "Pagó la deuda pendiente"}});
    // An entry made by the system, with no actor, target or note, so that the list also has a row
    // full of nulls to show.
    backend.table(kAudit).push_back(Json{{"id", newId()},
                                         {"action", "catalog.cleanup"},
                                         {"created_at", sstr(at(10, 3))},
                                         {"actor_id", nullptr},
                                         {"target_type", "system"},
                                         {"target_id", nullptr},
                                         {"note", nullptr}});
}

} // namespace verallo
