/*
 * Wires the application's shared objects together as providers: backend, signed-in user, database,
 * membership, synchronisation and push messages. An authentication event makes the user id be read
 * again, and the membership and the push registration follow from that id. The membership comes
 * from the server, with a copy in the local database standing in when the server cannot be reached
 * or gives an unusable answer. Building it also sets the business time zone for the whole program,
 * so that step waits until the build is known to be current. Objects that need an ending register
 * it with onDispose.
 */
#include "core/providers.h"

#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/database/key_value_keys.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/logging/log.h"
#include "core/notifications/firebase_push.h"
#include "core/notifications/push_service.h"
#include "core/sync/sync_service.h"
#include "core/time/business_time.h"
#include "core/time/server_time.h"

#include <QDateTime>

#include <algorithm>

namespace verallo {

namespace {

// Ten seconds for the membership query, after which the stored copy gets its chance.
constexpr Millis kMembershipLimit{10000};

// The part in parentheses nests the related business row inside the membership row, where
// oldestMembership() expects an object under "businesses".
const QString kMembershipSelect =
    QStringLiteral("business_id, role, created_at, businesses(name, timezone, tz_rules)");

const QString kMembership = QStringLiteral("Membership");

// A missing key and a parent that is not an object both give null, so lookups can be chained on
// unchecked server data without throwing.
Json field(const Json& object, const char* key) {
    return object.is_object() ? object.value(key, Json(nullptr)) : Json(nullptr);
}

// Creation times arrive with any UTC offset; only the instants compare.
std::optional<QDateTime> createdAt(const Json& row) {
    const auto parsed = parseServerTime(field(row, "created_at"));
    if (!parsed)
        return std::nullopt;
    // For example, 00:30 at +02:00 on 1 January is 22:30 UTC on 31 December, and so sorts before
    // 23:00 UTC of that day although its written date is later.
    return parsed->toUTC();
}

// The oldest membership whose business row came along; rows with an unreadable creation time go last.
std::optional<Json> oldestMembership(const std::vector<Json>& rows) {
    struct Candidate {
        std::optional<QDateTime> created;
        const Json* row;
    };
    // Candidates point into `rows`, which must stay unchanged until the chosen row has been copied
    // into the result below.
    std::vector<Candidate> candidates;
    for (const Json& row : rows) {
        if (field(row, "businesses").is_object())
            candidates.push_back({createdAt(row), &row});
    }
    if (candidates.empty())
        return std::nullopt;
    // Two readable times compare by instant, and a readable one goes before an unreadable one. Two
    // unreadable or equal times count as equivalent, and the stable sort then keeps the order the
    // server sent.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.created && b.created)
            return *a.created < *b.created;
        return a.created.has_value() && !b.created.has_value();
    });
    const Json& row = *candidates.front().row;
    const Json& business = row["businesses"];
    // Flattens the nested business into the one-level shape that Membership::parse() reads and the
    // database stores. Absent fields become null here; parse() decides later whether that is
    // acceptable.
    return Json{{"business_id", field(row, "business_id")},
                {"name", field(business, "name")},
                {"role", field(row, "role")},
                {"timezone", field(business, "timezone")},
                {"tz_rules", field(business, "tz_rules")}};
}

// The server refused the user's credentials: never hidden behind a stored copy.
bool refusesCredentials(std::exception_ptr error) {
    // Rethrowing is the way to learn the type behind an exception_ptr. Errors of another type,
    // such as a lost connection, give false and leave the stored copy usable.
    try {
        std::rethrow_exception(error);
    } catch (const PostgrestException& e) {
        // The qualified name picks the function declared directly in verallo, not this one in the
        // unnamed namespace, so the call does not recurse.
        return verallo::refusesCredentials(e);
    } catch (...) {
        return false;
    }
}

std::optional<Json> usableCopy(const std::optional<QString>& stored) {
    if (!stored)
        return std::nullopt;
    try {
        Json copy = Json::parse(sstr(*stored));
        // Called only for its checks, and the result is dropped. parse() leaves the business time
        // zone alone, so testing a copy has no side effect.
        Membership::parse(copy);
        return copy;
    } catch (const Json::exception&) {
        // Not JSON: no copy to fall back on.
        return std::nullopt;
    } catch (const FormatException&) {
        // Not a membership.
        return std::nullopt;
    }
}

QCoro::Task<> closeDatabase(std::shared_ptr<AppDatabase> db) {
    co_await db->close();
}

// The name and parameters are taken by value so that they live in the coroutine until the backend
// answers.
QCoro::Task<Json> callProcedure(BackendClient* backend, QString name, Json params) {
    co_return co_await backend->rpc(name, std::move(params));
}

QCoro::Task<std::optional<Membership>> buildMembership(Ref& ref) {
    const std::optional<QString> userId = ref.watch(currentUserIdProvider);
    if (!userId)
        co_return std::nullopt;
    std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
    BackendClient* backend = ref.watch(backendProvider);
    const std::optional<Json> map = co_await readMembershipMap(backend, db, *userId);
    // A build that was replaced meanwhile (the user changed) must not install its business's time zone.
    if (!ref.mounted())
        throw StateError(QStringLiteral("PROVIDER_DISPOSED"));
    if (!map)
        co_return std::nullopt;
    // fromJson() changes the program's time zone, which is why it comes after the mounted() check
    // and not inside readMembershipMap().
    co_return Membership::fromJson(*map);
}

} // namespace

Membership::Membership(QString timeZone, QString businessId, QString name, QString role)
    : m_timeZone(std::move(timeZone)), m_businessId(std::move(businessId)), m_name(std::move(name)),
      m_role(std::move(role)) {}

// Checks and reads a map without touching shared state. An absent or null "timezone" means the
// default zone, a string is taken as it is, and any other kind, such as the number 5, throws
// FormatException.
Membership Membership::parse(const Json& map) {
    if (!map.is_object())
        throw FormatException(QStringLiteral("A membership must be a JSON object"));
    QString zone = defaultBusinessZone();
    const Json timezone = map.value("timezone", Json(nullptr));
    if (timezone.is_string())
        zone = qstr(timezone.get<std::string>());
    else if (!timezone.is_null())
        throw FormatException(QStringLiteral("Membership without a readable \"timezone\""));
    return Membership(zone, requiredText(map, "business_id", kMembership),
                      requiredText(map, "name", kMembership), requiredText(map, "role", kMembership));
}

// Parsing comes first: a map that fails its checks throws before the time zone in force is
// changed.
Membership Membership::fromJson(const Json& map) {
    Membership membership = parse(map);
    // The resolved zone, not the raw field: a business without one must not keep the previous business's
    // zone.
    applyBusinessTimeZone(map.value("tz_rules", Json(nullptr)), membership.timeZone());
    return membership;
}

// Asks the server first and falls back to the copy stored under this user's own key. A successful
// read is final, even when it finds no membership. After a failure, refused credentials are passed
// on at once; otherwise a usable copy is returned, and without one the caller gets the server's
// failure, not the database's.
QCoro::Task<std::optional<Json>> readMembershipMap(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                                   QString userId) {
    const QString key = kv::membership(userId).name();
    std::optional<Json> fresh;
    std::exception_ptr failure;
    try {
        ApiQuery query = backend->from(QStringLiteral("business_members")).select(kMembershipSelect);
        query.eq(QStringLiteral("user_id"), sstr(userId)).eq(QStringLiteral("is_active"), true);
        const std::vector<Json> rows = co_await query.timeout(kMembershipLimit);
        fresh = oldestMembership(rows);
        // Checked inside the try, so a server row that lacks a required field counts as a failure
        // and is not saved over a good copy.
        if (fresh)
            Membership::parse(*fresh);
    } catch (...) {
        // Kept for later because a coroutine cannot co_await inside a catch handler, and reading
        // the stored copy has to wait.
        failure = std::current_exception();
    }

    if (!failure) {
        // The server answered and there is no membership, so an older copy must not bring one
        // back.
        if (!fresh)
            co_return std::nullopt;
        // A copy that could not be saved costs only the next offline start; the fresh answer stands.
        try {
            // The server's answer kept for an offline start: no wait for the disk.
            co_await db->setValue(key, qstr(fresh->dump()), Durability::Light);
        } catch (...) {
            qCWarning(lcDatabase).noquote()
                << "membership copy not stored:" << errorLogText(std::current_exception());
        }
        co_return fresh;
    }

    if (refusesCredentials(failure))
        std::rethrow_exception(failure);
    std::optional<QString> stored;
    try {
        stored = co_await db->getValue(key);
    } catch (...) {
        // Without a copy the server's failure below is what the caller gets.
        qCWarning(lcDatabase).noquote()
            << "membership copy unreadable:" << errorLogText(std::current_exception());
    }
    if (auto copy = usableCopy(stored))
        co_return copy;
    std::rethrow_exception(failure);
}

std::shared_ptr<AppDatabase> openAppDatabase(Ref& ref, const QString& filePath) {
    auto db = std::make_shared<AppDatabase>(filePath);
    // The close runs on after the container let go; the task keeps the database alive until it is done.
    ref.onDispose([db] { fireAndForget(closeDatabase(db), lcDatabase(), "closing the database"); });
    return db;
}

// A plain pointer to the process-wide client: the container does not own it and registers nothing
// to dispose.
const Provider<BackendClient*> backendProvider{"backend", [](Ref&) { return &BackendClient::instance(); }};

const StreamProvider<AuthState> authStateProvider{
    "authState", [](Ref& ref, StreamSink<AuthState> sink) {
        BackendClient* backend = ref.watch(backendProvider);
        // The event carries no data and serves only as a signal; currentUserIdProvider reads the
        // session itself.
        auto subscription = std::make_shared<CancelHandle>(
            backend->auth().onAuthStateChange([sink] { sink.add(AuthState{}); }));
        ref.onDispose([subscription] { subscription->cancel(); });
    }};

const Provider<std::optional<QString>> currentUserIdProvider{
    "currentUserId", [](Ref& ref) -> std::optional<QString> {
        // Watched for its changes alone, with the value ignored: without this line the id would
        // not follow a sign-in or sign-out.
        ref.watch(authStateProvider);
        BackendClient* backend = ref.watch(backendProvider);
        const auto& session = backend->auth().currentSession();
        if (!session)
            return std::nullopt;
        return session->user.id;
    }};

const Provider<std::shared_ptr<AppDatabase>> databaseProvider{"database",
                                                              [](Ref& ref) { return openAppDatabase(ref); }};

const FutureProvider<std::optional<Membership>> membershipProvider{"membership", buildMembership};

std::optional<Membership> loadedMembership(ProviderContainer& container) {
    const AsyncValue<std::optional<Membership>> state = container.read(membershipProvider);
    // Flattens two levels of optional: no value loaded and a loaded answer of no membership both
    // come out as nullopt. Callers that must tell them apart need the provider's state.
    return state.valueOrNull().value_or(std::nullopt);
}

const Provider<std::optional<QString>> membershipBusinessProvider{
    "membershipBusiness", [](Ref& ref) -> std::optional<QString> {
        const std::optional<std::optional<Membership>> membership =
            ref.watch(membershipProvider).valueOrNull();
        // The outer optional is empty while there is no loaded value, the inner one when the user
        // has no membership, so both are tested before the dereference.
        if (!membership || !*membership)
            return std::nullopt;
        return (*membership)->businessId();
    }};

const Provider<bool> membershipIsAdminProvider{
    "membershipIsAdmin", [](Ref& ref) {
        const auto membership = ref.watch(membershipProvider).valueOrNull();
        // False while no membership is loaded, so administrator rights appear only once they are
        // known.
        return membership && *membership && (*membership)->isAdmin();
    }};

const Provider<std::shared_ptr<SyncService>> syncServiceProvider{
    "syncService", [](Ref& ref) {
        std::shared_ptr<AppDatabase> db = ref.watch(databaseProvider);
        BackendClient* backend = ref.watch(backendProvider);
        // The service works on references: the database stays alive as long as the service does.
        std::shared_ptr<SyncService> service(new SyncService(*db, *backend),
                                             [db](SyncService* doomed) { delete doomed; });
        ref.onDispose([service] { service->dispose(); });
        return service;
    }};

const Provider<std::shared_ptr<PushService>> pushServiceProvider{
    "pushService", [](Ref& ref) {
        BackendClient* backend = ref.watch(backendProvider);
        auto service =
            std::make_shared<PushService>(FirebasePush::create(), [backend](QString name, Json params) {
                return callProcedure(backend, name, std::move(params));
            });
        ref.onDispose([service] { service->dispose(); });
        return service;
    }};

const Provider<std::optional<QString>> pushWatcherProvider{
    "pushWatcher", [](Ref& ref) -> std::optional<QString> {
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        // Without a user the push service is not even requested from here.
        if (userId) {
            std::shared_ptr<PushService> service = ref.watch(pushServiceProvider);
            // Registration runs in the background, so the id is returned without waiting for the
            // network.
            fireAndForget(service->signedIn(), lcApp(), "registering for push messages", service);
        }
        return userId;
    }};

} // namespace verallo
