#pragma once

#include "core/json/json.h"
#include "core/state/state.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace verallo {

class AppDatabase;
class BackendClient;
class PushService;
class SyncService;

// "The session may have changed", nothing more. Deliberately not comparable: every event counts as a change,
// so whatever watches the authentication state is computed again after each one.
struct AuthState {};

// The business the signed-in user works for and the user's role in it.
class Membership {
public:
    Membership(QString timeZone, QString businessId, QString name, QString role);

    // Reads the stored or fetched map {"business_id", "name", "role", "timezone", "tz_rules"} and installs
    // the business time zone for the whole application. A business without a zone runs on "America/Havana".
    // Raises FormatException when "business_id", "name" or "role" is not text, or "timezone" is neither text
    // nor null; the time zone is left alone then.
    static Membership fromJson(const Json& map);
    // The same reading without installing anything.
    static Membership parse(const Json& map);

    const QString& timeZone() const { return m_timeZone; }
    const QString& businessId() const { return m_businessId; }
    const QString& name() const { return m_name; }
    const QString& role() const { return m_role; }
    bool isAdmin() const { return m_role == QLatin1String("admin"); }

    bool operator==(const Membership& other) const = default;

private:
    QString m_timeZone;
    QString m_businessId;
    QString m_name;
    QString m_role;
};

// The membership map of `userId` as the server has it now: the oldest active membership whose business the
// user can read, or none when there is no such membership. The fresh map is stored under "membership:"+uid
// (a failed save is ignored). When the server cannot be asked, the stored copy answers; a refusal of the
// user's credentials (codes "PGRST3…", "401", "28000") is raised whatever is stored, as is any failure when
// there is no usable copy.
QCoro::Task<std::optional<Json>> readMembershipMap(BackendClient* backend, std::shared_ptr<AppDatabase> db,
                                                   QString userId);

// The application's local database at `filePath` (empty: the default file), opened on first use and closed
// when `ref`'s build is disposed. The recipe of databaseProvider; tests override that provider with it and a
// temporary path.
std::shared_ptr<AppDatabase> openAppDatabase(Ref& ref, const QString& filePath = {});

// The application-wide providers.

// The client made by BackendClient::initialize; reading it before then fails (StateError
// "BACKEND_NOT_INITIALIZED").
extern const Provider<BackendClient*> backendProvider;
// One AuthState at once, then one after every change of session.
extern const StreamProvider<AuthState> authStateProvider;
// The signed-in user's id, taken from the client's current session (the restored one at the first build);
// computed again on every authentication event.
extern const Provider<std::optional<QString>> currentUserIdProvider;
extern const Provider<std::shared_ptr<AppDatabase>> databaseProvider;
// None without a signed-in user or without an active membership; computed again when the user changes.
extern const FutureProvider<std::optional<Membership>> membershipProvider;
// The membership `container` holds now; none while it loads, after a failure, or without one.
std::optional<Membership> loadedMembership(ProviderContainer& container);
// Two selections of the membership, each compared by value, for what must be rebuilt only when the business
// or the administrator role really changes (not on every new read of the same membership): the business id
// (none while the membership loads, after a failure, or without one) and whether the user runs it (false in
// all those cases).
extern const Provider<std::optional<QString>> membershipBusinessProvider;
extern const Provider<bool> membershipIsAdminProvider;

// The one sync service of the run over the database and the backend client; disposed with its build.
extern const Provider<std::shared_ptr<SyncService>> syncServiceProvider;

// The push service over the platform's messaging client, its remote procedures going through the backend
// client; disposed with the container.
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;
// Registers the device for each user who signs in; its value is the user it last registered for.
extern const Provider<std::optional<QString>> pushWatcherProvider;

} // namespace verallo
