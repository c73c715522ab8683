#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAbstractHttpServer;
class QHttpServerRequest;
class QTcpSocket;

namespace verallo {

class RealtimeRooms;
class TestBackend;

// One request as the backend received it (for tests only: it holds tokens and passwords).
struct LoggedRequest {
    QString method;
    QString path;
    // The raw (still encoded) query text.
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Which request this is on its connection: 1 on a fresh one, more on a kept-alive one.
    int onConnection = 1;
    // When it arrived (steady clock) and how long the backend took to answer it: a trace of a flow shows
    // where it waited on the network and where on itself.
    std::chrono::steady_clock::time_point receivedAt{};
    std::chrono::nanoseconds answeredIn{0};

    // The header's value, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as JSON; null when it is not JSON.
    Json json() const;
};

// Who calls a remote procedure.
struct RequestContext {
    TestBackend& backend;
    const LoggedRequest& request;
    // Empty for an anonymous call.
    QString userId;
    Json user;
};

// Raised by a procedure to answer with an error: the backend's error body and status.
class RpcError : public std::exception {
public:
    RpcError(int status, Json body) : m_status(status), m_body(std::move(body)) {}
    // An upper-case business code in "message" ("INSUFFICIENT_STOCK"), as the server's functions raise them.
    static RpcError business(const QString& code, int status = 400);
    // A database error with its SQL state ("23505").
    static RpcError sqlState(const QString& state, const QString& message, int status = 409);

    int status() const { return m_status; }
    const Json& body() const { return m_body; }
    const char* what() const noexcept override { return "RpcError"; }

private:
    int m_status;
    Json m_body;
};

using Procedure = std::function<Json(const Json& params, const RequestContext& context)>;

// A route outside the backend's own API (another service on the same test server): the status and JSON body
// to answer. `userId` of the context is set when the request carries a valid bearer token.
using ServiceRoute = std::function<std::pair<int, Json>(const RequestContext& context)>;

// The parameter names of a remote procedure as the server's function declares them. A call must give every
// required name and may give the optional ones (they have defaults); a call with any other set of names asks
// for a function the server does not have.
struct ProcedureParams {
    std::vector<std::string> required = {};
    std::vector<std::string> optional = {};
};

// Who may call a remote procedure: checked before the procedure runs, on the business its "p_business"
// names, the way the server's functions begin. A procedure checks on its own only what depends on its
// parameters or on the business's settings (a seller receiving goods, a seller's own sale).
enum class Access {
    // A member when the procedure takes "p_business", any signed-in user otherwise.
    Default,
    // Nobody needs to be signed in (the procedures of the sign-in screens).
    Anyone,
    // Any signed-in user, of a business or not.
    SignedIn,
    // An active member of the business of "p_business": NOT_A_MEMBER (403) for anybody else.
    Member,
    // An active administrator of it: NOT_A_MEMBER (403) for an outsider, ADMIN_REQUIRED (403) for its
    // sellers.
    Admin,
    // One of the people who run the platform for every shop (the table "platform_admins"):
    // PLATFORM_ADMIN_REQUIRED (403) for anybody else, a shop's administrator too.
    PlatformAdmin,
};

// Which rows of a table a signed-in user reads through GET "/rest/v1/<table>", as the server's row policies
// decide; the other rows are not there for them (an outsider reads an empty list, never an error). Declared
// beside the table's columns (server_schema.cpp). A table without a declaration of its own reads by the
// default: the rows of the caller's businesses, by their "business_id".
struct ReadRule {
    enum class Readers { Members, Admins };
    // The column holding the business a row belongs to ("id" for the businesses themselves); empty for rows
    // of no business, which only `ownColumn` and `colleagueColumn` open.
    std::string businessColumn = "business_id";
    // Who of that business reads its rows.
    Readers readers = Readers::Members;
    // A column naming a user who reads the row whatever their membership (their own membership rows).
    std::string ownColumn = {};
    // A column naming a user: a seller reads only the rows naming themselves (their own shifts); an
    // administrator reads all of the business's.
    std::string sellerOwnColumn = {};
    // A column naming a user: the active members of any business that user is or was a member of read the
    // row (the names of one's colleagues).
    std::string colleagueColumn = {};
    // Columns only the business's administrators read (costs): left out of the rows a seller reads (null
    // when named), and met as null by a seller's filter or order, so that they cannot be probed.
    std::set<std::string> adminColumns = {};
};

// Who may write and delete in the object store. A path's first segment names the business that owns it
// ("<business id>/<product id>.jpg"); anybody reads through the public address.
struct StorageRule {
    // Member or Admin: who of the owning business uploads, replaces and deletes.
    Access writers = Access::Admin;
};

// What a route does instead of (or on top of) its normal answer.
struct Fault {
    // Answer this status and body without running the route (0: run the route).
    int status = 0;
    Json body;
    // Answer this much later, on the backend's clock.
    qint64 delayMs = 0;
    // Never answer; the connection stays open until `releaseHangingConnections` or the end of the backend.
    bool hang = false;
    // Close the connection without running the route.
    bool drop = false;
    // Run the route (its effects stay), then close the connection without answering.
    bool commitThenDrop = false;
    // Only a request that arrives on a kept-alive connection: close it without running the route, as a
    // connection the server closed while it lay idle looks to a client that sends on it. A request on a fresh
    // connection is not met (nor counted in `times`).
    bool onReusedOnly = false;
    // With `status`: the "Location" header of the answer (a redirect).
    QByteArray location;
    // With `status`: this body as it stands instead of `body` (a proxy's page, broken or absurd JSON).
    std::optional<QByteArray> rawBody;
    QByteArray rawContentType;
    // How many matching requests it applies to; -1: all. Qt's HTTP client resends a request once when a
    // reused connection closes before any answer, so a drop limited to one request may go unseen.
    int times = -1;

    static Fault answer(int status, Json body = Json::object(), int times = -1);
    // Answers `status` with `body` byte for byte, as `contentType`.
    static Fault raw(int status, QByteArray body, QByteArray contentType = "text/html", int times = -1);
    static Fault delayed(qint64 ms, int times = -1);
    static Fault hanging(int times = -1);
    static Fault dropped(int times = -1);
    static Fault committedThenDropped(int times = -1);
    // Drops the requests that come on a kept-alive connection (see `onReusedOnly`).
    static Fault staleConnection(int times = -1);
    // A redirect to `location` without running the route.
    static Fault redirected(QByteArray location, int status = 307, int times = -1);
    // One 401 "JWT expired" answer, whatever token the request carries.
    static Fault unauthorizedOnce();
};

// A real HTTP server on 127.0.0.1 that plays the online backend for tests and the dev backend: accounts and
// sessions with tokens that really expire (on the clock it is given), table reads, remote procedures, the
// object store, a request log and fault injection per route. The realtime side attaches to `httpServer()`.
class TestBackend {
public:
    // `clock`: what access-token expiry and delays follow; the application clock when null.
    explicit TestBackend(Clock* clock = nullptr);
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // Listens on 127.0.0.1 (`port` 0: a free one). Returns the port; 0 when it could not listen.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString url() const;
    QAbstractHttpServer& httpServer();
    // The WebSocket rooms on the same port.
    RealtimeRooms& realtime() { return *m_realtime; }

    // --- accounts and sessions
    // Returns the new user's id.
    QString addUser(const QString& email, const QString& password, Json userMetadata = Json::object(),
                    Json appMetadata = Json{{"provider", "email"}});
    std::optional<QString> userIdByEmail(const QString& email) const;
    // The user object as the service sends it.
    Json userJson(const QString& userId) const;
    // Merges `changes` into the user's metadata (what a fresh session of theirs then carries).
    void updateUserMetadata(const QString& userId, const Json& changes);
    // A fresh session for the user, as the token endpoint answers it.
    Json issueSession(const QString& userId);
    void setAccessTokenLifetime(qint64 seconds) { m_accessLifetimeSeconds = seconds; }
    // When set, sign-up answers the user without a session (the address must be confirmed first).
    void setSignUpNeedsConfirmation(bool needed) { m_signUpNeedsConfirmation = needed; }
    // An id token that /auth/google accepts for the account `email` (created there on first use).
    void addGoogleIdToken(const QString& idToken, const QString& email);
    // The recovery code last sent to `email`.
    std::optional<QString> recoveryCode(const QString& email) const;
    // Called with each recovery code the backend "sends" (the dev backend prints it instead of e-mailing it).
    void setRecoveryCodeSink(std::function<void(const QString& email, const QString& code)> sink) {
        m_recoveryCodeSink = std::move(sink);
    }
    // The user of a valid (known, unexpired, not revoked) access token.
    std::optional<QString> userOfAccessToken(const QString& token) const;

    // --- tables (rows are JSON objects; the first rows of a table need not name every column). A read may
    // name the declared columns of the table and the keys of its rows; any other column is refused as the
    // database refuses it (400, "42703").
    Json& table(const QString& name);
    void setTable(const QString& name, Json rows);
    const std::map<QString, Json>& tables() const { return m_tables; }
    // Adds `columns` to the columns of `table`, which then exists (empty until its first row).
    void declareColumns(const QString& table, const std::vector<std::string>& columns);
    // Embedding `relation(...)` in a select of `table` joins `relation` on its "id" = this column of the row.
    // Without one, "<relation in the singular>_id" is used (businesses -> business_id, categories ->
    // category_id). When the row has no such column and the relation's rows have "<table in the
    // singular>_id", the relation's rows whose column is this row's "id" come as a list instead (sales ->
    // sale_items by "sale_id").
    void setRelation(const QString& table, const QString& relation, const QString& column);

    // The most rows one read answers, whatever limit it asks for, as the server's "max-rows" setting caps
    // every answer (silently: the rows past it are simply not there); nothing caps it when none. 1000, the
    // hosted server's setting, from the start.
    static constexpr int kDefaultMaxRows = 1000;
    void setMaxRows(std::optional<int> rows) { m_maxRows = rows; }
    std::optional<int> maxRows() const { return m_maxRows; }

    // Who reads which rows of `table`; see ReadRule.
    void declareReadRule(const QString& table, ReadRule rule);
    const ReadRule& readRule(const QString& table) const;
    std::vector<QString> tableNames() const;

    // --- remote procedures. A call whose parameter names do not fit `params`, like a call of a name that is
    // not registered, is answered 404 "PGRST202" naming the function. A caller `access` refuses is answered
    // before the procedure runs: 401 without a valid session, 403 with the business code otherwise.
    void registerProcedure(const QString& name, ProcedureParams params, Procedure procedure,
                           Access access = Access::Default);
    // `requiresAuth` false is Access::Anyone, true the default.
    void registerProcedure(const QString& name, ProcedureParams params, Procedure procedure,
                           bool requiresAuth);
    std::vector<QString> procedureNames() const;
    // The access a registered procedure was given, Default resolved; nullopt for an unknown name.
    std::optional<Access> procedureAccess(const QString& name) const;

    // --- members. The active role of `userId` in `businessId` ("admin", "seller"...), by the table
    // "business_members"; nullopt when the user is no active member of it.
    std::optional<QString> roleIn(const QString& businessId, const QString& userId) const;
    // Raises NOT_A_MEMBER or ADMIN_REQUIRED (403) when `userId` does not meet `access` (Member or Admin) in
    // `businessId`; gives the role.
    QString requireRole(const QString& businessId, const QString& userId, Access access) const;
    // Whether `userId` runs the platform (a row of "platform_admins").
    bool isPlatformAdmin(const QString& userId) const;
    // Runs `hook` after every call of a procedure that succeeded, with its name, parameters and answer: what
    // the server's triggers do on the rows a call wrote (the realtime events they send).
    using ProcedureHook = std::function<void(const QString& name, const Json& params, const Json& result,
                                             const RequestContext&)>;
    void afterProcedures(ProcedureHook hook) { m_procedureHooks.push_back(std::move(hook)); }

    // --- other services on the same server: `route` answers requests of exactly `method` and `path`
    void registerRoute(const QString& method, const QString& path, ServiceRoute route);

    // --- object store (bucket "productos")
    struct StoredObject {
        QByteArray bytes;
        QByteArray contentType;
    };
    std::optional<QByteArray> object(const QString& path) const;
    std::vector<QString> objectPaths() const;
    void putObject(const QString& path, QByteArray bytes, QByteArray contentType = "image/jpeg");
    const std::map<QString, StoredObject>& objects() const { return m_objects; }
    void setObjects(std::map<QString, StoredObject> objects) { m_objects = std::move(objects); }
    void setStorageRule(StorageRule rule) { m_storageRule = rule; }

    // --- idempotency: the first answer a procedure gave for a key, kept by the server so that a repeated
    // call changes nothing (see procedures::KeyStore).
    const Json* keptAnswer(const QString& procedure, const QString& key) const;
    const std::map<std::pair<QString, QString>, Json>& keptAnswers() const { return m_keptAnswers; }
    void keepAnswer(const QString& procedure, const QString& key, Json answer);

    // --- what outlives a restart of the dev backend. Accounts and sessions as JSON, with their password and
    // token hashes only (the backend never holds a password or a token in the clear).
    Json accountsJson() const;
    void restoreAccounts(const Json& accounts);
    // Every kept answer, as a list of {"procedure", "key", "answer"}.
    Json keptAnswersJson() const;
    void restoreKeptAnswers(const Json& answers);
    // Replaces the password of the account (the dev backend's --password on a later start).
    void setPassword(const QString& userId, const QString& password);
    // Whether `password` is the account's; an account made through Google has none.
    bool passwordMatchesUser(const QString& userId, const QString& password) const;
    // The account an id token that /auth/google accepts stands for; none for a token it does not know.
    std::optional<QString> googleEmailOf(const QString& idToken) const;
    // Deletes the account and ends its sessions: nobody signs in as it again.
    void removeUser(const QString& userId);
    // Passwords are hashed for storage (Argon2id); the dev backend asks for the interactive cost, tests keep
    // the least so that their many accounts stay fast.
    void setStrongPasswordHashing(bool strong) { m_strongPasswordHashing = strong; }
    // Called after every request that may have changed something (any method but GET), before its answer
    // goes out: what the dev backend saves is then saved before the client learns of it. When it gives false
    // (the change could not be kept) the request is answered 503 instead.
    void setChangeListener(std::function<bool()> listener) { m_changeListener = std::move(listener); }

    // --- faults: for requests whose method (empty: any) and path match exactly and whose raw query contains
    // `queryContains`. The first fault added that still applies wins.
    void addFault(const QString& method, const QString& path, Fault fault, const QString& queryContains = {});
    void clearFaults();
    // Closes the connections of hanging requests (the client sees a dropped connection).
    void releaseHangingConnections();

    // --- request log
    const std::vector<LoggedRequest>& requests() const { return m_log; }
    int count(const QString& method, const QString& path, const QString& queryContains = {}) const;
    void clearLog() { m_log.clear(); }

    Clock& clock() const { return m_clock ? *m_clock : appClock(); }

    class Frontend;

private:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QByteArray location;
    };
    struct User;
    struct Session;
    struct FaultEntry;
    struct RegisteredProcedure {
        ProcedureParams params;
        Procedure procedure;
        Access access = Access::SignedIn;
    };

    void handle(const QHttpServerRequest& request, QTcpSocket* socket);
    Response route(const LoggedRequest& request);
    Response authRoute(const LoggedRequest& request);
    Response tableRoute(const LoggedRequest& request, const QString& table);
    Response rpcRoute(const LoggedRequest& request, const QString& name);
    std::optional<Response> ownRoute(const LoggedRequest& request);
    // The refusal of a read that names a column `table` does not have; nothing when all are known.
    std::optional<Response> unknownColumn(const QString& table, const QStringList& columns) const;
    Response storageRoute(const LoggedRequest& request);
    // The user of the request's bearer token, or the 401 answer to give.
    std::optional<Response> authorize(const LoggedRequest& request, QString& userId) const;
    User* userById(const QString& id);
    const User* userById(const QString& id) const;

    static Response json(int status, const Json& body);
    static void write(QTcpSocket* socket, const Response& response);

    Clock* m_clock;
    std::unique_ptr<Frontend> m_server;
    quint16 m_port = 0;
    qint64 m_accessLifetimeSeconds = 3600;
    bool m_signUpNeedsConfirmation = false;
    std::vector<User> m_users;
    std::vector<Session> m_sessions;
    std::map<QString, QString> m_googleIdTokens;
    std::map<QString, QString> m_recoveryCodes;
    std::map<QString, Json> m_tables;
    std::optional<int> m_maxRows = kDefaultMaxRows;
    std::map<std::pair<QString, QString>, QString> m_relations;
    std::map<QString, RegisteredProcedure> m_procedures;
    std::vector<ProcedureHook> m_procedureHooks;
    std::map<QString, ReadRule> m_readRules;
    StorageRule m_storageRule;
    std::map<std::pair<QString, QString>, Json> m_keptAnswers;
    bool m_strongPasswordHashing = false;
    std::function<bool()> m_changeListener;
    std::map<std::pair<QString, QString>, ServiceRoute> m_routes;
    std::map<QString, std::set<std::string>> m_columns;
    std::map<QString, StoredObject> m_objects;
    std::vector<FaultEntry> m_faults;
    std::vector<LoggedRequest> m_log;
    std::vector<QPointer<QTcpSocket>> m_hanging;
    // The requests each open connection carried so far.
    QHash<QTcpSocket*, int> m_connectionRequests;
    std::vector<std::unique_ptr<CancelHandle>> m_delayed;
    std::unique_ptr<RealtimeRooms> m_realtime;
    std::function<void(const QString&, const QString&)> m_recoveryCodeSink;
};

} // namespace verallo
