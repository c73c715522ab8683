#pragma once

#include "core/async/abort_switch.h"
#include "core/async/lazy_future.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_errors.h"
#include "core/backend/http_answer.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace verallo {

class BackendAuth;
class BackendStorage;
class GoogleIdTokenSource;
class RealtimeHub;
class SecureSessionStore;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The one HTTP client of the online backend: table reads, remote procedures, authentication, the object
// store. One instance per run (`initialize`); tests make their own.
class BackendClient {
public:
    struct SendOptions {
        HttpHeaders headers;
        std::optional<Json> jsonBody;
        // The raw body, used only without `jsonBody`.
        QByteArray bytes;
        // Sent instead of the signed-in session's token, and never renewed: for a session a flow keeps to
        // itself.
        std::optional<QString> bearer;
        // Stops the request (aborts its transfer); the request then ends with the switch's reason.
        std::optional<AbortSwitch> abort;
    };

    // Answers larger than this are refused by default (FormatException) and their transfer stopped.
    static constexpr qint64 kAnswerLimit = 32 * 1024 * 1024;
    // How long a connection of the requests sent once may lie idle before the next one opens a fresh one:
    // shorter than the shortest keep-alive servers commonly give (5 s).
    static constexpr Millis kOnceIdleGap{4000};

    // `baseUrl` must be https, or http to a loopback address (a local test backend); one trailing "/" is
    // dropped. Raises ArgumentError otherwise.
    BackendClient(QString baseUrl, std::shared_ptr<SecureSessionStore> sessionStore,
                  std::shared_ptr<GoogleIdTokenSource> googleIdTokens = {});
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Creates the run's client with the platform's secure store, restores the saved session and keeps the
    // client as the global instance.
    static QCoro::Task<BackendClient*> initialize(QString baseUrl);
    // The global instance; raises StateError("BACKEND_NOT_INITIALIZED") before `initialize`.
    static BackendClient& instance();
    static bool isInitialized();

    QString baseUrl() const { return m_baseUrl; }
    // base URL + path (beginning with "/"), then "?" and the already encoded query when not empty.
    QUrl url(const QString& path, const QString& query = {}) const;
    ApiTable from(const QString& table);

    // One authorised request; the answer whatever its status. After a 401 to a request that carried a token,
    // retried once when the session could be renewed. No time-out: callers set theirs. A request that is not
    // safe to repeat (POST, PATCH) goes out at most once: when the connection drops before the answer it
    // fails with the drop, never sent again by the HTTP layer. Such requests have connections of their own,
    // and the first after an idle gap of kOnceIdleGap opens a fresh one: a kept connection the server or a
    // router closed meanwhile would otherwise fail it.
    QCoro::Task<HttpAnswer> send(QByteArray method, QUrl url, SendOptions options = {});
    // A JSON POST without authorisation, answered within 20 s or raising TimeoutException (the transfer is
    // stopped). It goes out at most once, as every POST: when the connection drops before the answer the
    // request fails instead of being sent again behind the caller's back (`once` is kept for the callers that
    // say so of a single-use token).
    QCoro::Task<HttpAnswer> sendAnonymous(QUrl url, Json body, bool once = false);
    // Opens the connections the next requests will take, ahead, as a browser does when a form that posts is
    // shown: no request and no data. The first request after it (within kOnceIdleGap, for one sent once)
    // then does not wait for a fresh connection. Called again while the user works on the form, at most once
    // every half gap, it keeps them fresh.
    void preconnect();
    // Requests sent and not answered yet.
    int requestsInFlight() const { return static_cast<int>(m_inFlight.size()); }
    // The size from which an answer is refused (kAnswerLimit unless changed).
    qint64 answerLimit() const { return m_answerLimit; }
    void setAnswerLimit(qint64 bytes) { m_answerLimit = bytes; }

    // The JSON of the body; null for an empty, unreadable or absurdly nested body.
    static Json decode(const HttpAnswer& answer);
    static PostgrestException errorOf(const HttpAnswer& answer);

    // The remote procedure `name` (lower-case letters, digits and "_"; ArgumentError otherwise), posted when
    // first awaited. Completes with the answer's JSON (null only for an empty 204), PostgrestException for a
    // status of 400 or more, FormatException for any other answer that is not JSON (a proxy's page).
    FnFuture<Json> rpc(const QString& name, std::optional<Json> params = std::nullopt);

    BackendAuth& auth();
    BackendStorage& storage();
    // The realtime rooms of the businesses, made on first use.
    RealtimeHub& realtime();
    std::shared_ptr<SecureSessionStore> sessionStore() const { return m_sessionStore; }

    // Drops the global instance (tests and shutdown).
    static void resetInstance();

private:
    QCoro::Task<HttpAnswer> transfer(QNetworkRequest request, QByteArray method, QByteArray body,
                                     std::optional<AbortSwitch> abort, bool once = false);
    QCoro::Task<HttpAnswer> awaitReply(QNetworkReply* reply, std::optional<AbortSwitch> abort);
    // The manager of the requests sent once, its idle connections closed after an idle gap.
    QNetworkAccessManager& onceHttp();

    QString m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_http;
    std::unique_ptr<QNetworkAccessManager> m_onceHttp;
    int m_onceInFlight = 0;
    // When the last request sent once started or ended, or a connection was opened ahead, on the app clock.
    qint64 m_onceLastUse = 0;
    std::optional<qint64> m_lastPreconnect;
    std::shared_ptr<SecureSessionStore> m_sessionStore;
    std::shared_ptr<GoogleIdTokenSource> m_googleIdTokens;
    std::unique_ptr<BackendAuth> m_auth;
    std::unique_ptr<BackendStorage> m_storage;
    std::unique_ptr<RealtimeHub> m_realtime;
    QSet<QNetworkReply*> m_inFlight;
    qint64 m_answerLimit = kAnswerLimit;
    bool m_closing = false;
};

// `baseUrl` without one trailing "/", when it is https or http to a loopback address, with a host and without
// query, fragment or user part; raises ArgumentError otherwise. The tokens of the signed-in user go only to
// addresses that pass this check.
QString checkedBaseUrl(QString baseUrl);

// Accepts only names safe to put into a URL path: ^[a-z][a-z0-9_]*$. Raises ArgumentError otherwise.
void checkPathName(const QString& name, const char* what);

} // namespace verallo
