#include "core/backend/backend_client.h"

#include "core/async/timeout.h"
#include "core/backend/api_query.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_storage.h"
#include "core/backend/google_id_token_source.h"
#include "core/backend/realtime_hub.h"
#include "core/backend/reply_finished.h"
#include "core/backend/session_store.h"
#include "core/errors.h"
#include "core/json/json_fields.h"
#include "core/json/json_parse.h"
#include "core/time/clock.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <cstring>

namespace verallo {

namespace {

constexpr Millis kAnonymousLimit{20000};

std::unique_ptr<BackendClient>& globalInstance() {
    static std::unique_ptr<BackendClient> instance;
    return instance;
}

bool present(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString checkedBaseUrl(QString baseUrl) {
    if (baseUrl.endsWith(QLatin1Char('/')))
        baseUrl.chop(1);
    const QUrl parsed(baseUrl, QUrl::StrictMode);
    const bool secure = parsed.scheme() == QLatin1String("https");
    const bool local = parsed.scheme() == QLatin1String("http") && isLoopback(parsed.host());
    if (!parsed.isValid() || parsed.host().isEmpty() || !(secure || local) || parsed.hasQuery() ||
        parsed.hasFragment() || !parsed.userInfo().isEmpty())
        throw ArgumentError(QStringLiteral("A service address must be https (or http to this computer)"));
    return baseUrl;
}

void checkPathName(const QString& name, const char* what) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    if (!pattern.match(name).hasMatch())
        throw ArgumentError(QStringLiteral("Invalid %1 name").arg(QLatin1String(what)));
}

BackendClient::BackendClient(QString baseUrl, std::shared_ptr<SecureSessionStore> sessionStore,
                             std::shared_ptr<GoogleIdTokenSource> googleIdTokens)
    : m_baseUrl(checkedBaseUrl(std::move(baseUrl))), m_http(std::make_unique<QNetworkAccessManager>()),
      m_onceHttp(std::make_unique<QNetworkAccessManager>()), m_sessionStore(std::move(sessionStore)),
      m_googleIdTokens(std::move(googleIdTokens)) {
    if (!m_googleIdTokens)
        m_googleIdTokens = std::make_shared<UnavailableGoogleIdTokenSource>();
}

BackendClient::~BackendClient() {
    // The rooms ask the authentication for tokens: they stop while it still exists.
    m_realtime.reset();
    // Requests still running end now with a transport error, while the parts their callers touch still exist;
    // nothing new may start on the way out.
    m_closing = true;
    const auto running = m_inFlight;
    for (QNetworkReply* reply : running)
        reply->abort();
}

QCoro::Task<BackendClient*> BackendClient::initialize(QString baseUrl) {
    auto store = std::make_shared<SecureSessionStore>(std::make_shared<QtKeychainKv>());
    auto client = std::make_unique<BackendClient>(std::move(baseUrl), std::move(store));
    co_await client->auth().restore();
    globalInstance() = std::move(client);
    co_return globalInstance().get();
}

BackendClient& BackendClient::instance() {
    if (!globalInstance())
        throw StateError(QStringLiteral("BACKEND_NOT_INITIALIZED"));
    return *globalInstance();
}

bool BackendClient::isInitialized() {
    return globalInstance() != nullptr;
}

void BackendClient::resetInstance() {
    globalInstance().reset();
}

QUrl BackendClient::url(const QString& path, const QString& query) const {
    QString text = m_baseUrl + path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + query;
    return QUrl(text, QUrl::StrictMode);
}

ApiTable BackendClient::from(const QString& table) {
    return ApiTable(*this, table);
}

BackendAuth& BackendClient::auth() {
    if (!m_auth)
        m_auth = std::make_unique<BackendAuth>(*this, m_sessionStore, m_googleIdTokens);
    return *m_auth;
}

RealtimeHub& BackendClient::realtime() {
    if (!m_realtime)
        m_realtime = std::make_unique<RealtimeHub>(*this);
    return *m_realtime;
}

BackendStorage& BackendClient::storage() {
    if (!m_storage)
        m_storage = std::make_unique<BackendStorage>(*this);
    return *m_storage;
}

QCoro::Task<HttpAnswer> BackendClient::send(QByteArray method, QUrl url, SendOptions options) {
    QByteArray body = options.bytes;
    if (options.jsonBody)
        body = QByteArray::fromStdString(options.jsonBody->dump());

    for (int attempt = 0;; ++attempt) {
        const std::optional<QString> token =
            options.bearer ? options.bearer : co_await auth().validAccessToken();

        QNetworkRequest request(url);
        for (const auto& [name, value] : options.headers) {
            const bool replaced =
                (token && name.compare("authorization", Qt::CaseInsensitive) == 0) ||
                (options.jsonBody && name.compare("content-type", Qt::CaseInsensitive) == 0);
            if (!replaced)
                request.setRawHeader(name, value);
        }
        if (token)
            request.setRawHeader("authorization", "Bearer " + token->toUtf8());
        if (options.jsonBody)
            request.setRawHeader("content-type", "application/json");

        HttpAnswer answer = co_await transfer(request, method, body, options.abort);
        if (answer.status != HttpStatus::Unauthorized || attempt > 0 || !token || options.bearer)
            co_return answer;
        if (!co_await auth().refreshAfter401(*token))
            co_return answer;
    }
}

QCoro::Task<HttpAnswer> BackendClient::sendAnonymous(QUrl url, Json body, bool once) {
    QNetworkRequest request(url);
    request.setRawHeader("content-type", "application/json");
    AbortSwitch abort;
    co_return co_await timeout(transfer(request, "POST", QByteArray::fromStdString(body.dump()), abort, once),
                               kAnonymousLimit, appClock(), abort);
}

namespace {

// A request body that can be read only once. When the connection drops before the answer, Qt's HTTP layer
// sends the request again unless it cannot rewind the body: then the request fails with the drop.
class OnceBody : public QIODevice {
public:
    OnceBody(QByteArray bytes, QObject* parent) : QIODevice(parent), m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 left = m_bytes.size() - m_read;
        if (left == 0)
            return -1;
        const qint64 count = std::min(maxSize, left);
        std::memcpy(data, m_bytes.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace

QCoro::Task<HttpAnswer> BackendClient::transfer(QNetworkRequest request, QByteArray method, QByteArray body,
                                                std::optional<AbortSwitch> abort, bool once) {
    if (m_closing)
        throw TransportException(QStringLiteral("The backend client is closing"));
    if (abort)
        abort->throwIfTripped();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A write that is not safe to repeat (a new customer, a cancellation) is sent once: after a drop the
    // caller learns of it and reads the state back, rather than having it sent again behind its back.
    static const QSet<QByteArray> repeatable{"GET", "HEAD", "OPTIONS", "PUT", "DELETE"};
    once = once || !repeatable.contains(method.toUpper());
    QNetworkReply* reply = nullptr;
    if (once) {
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* device = new OnceBody(std::move(body), nullptr);
        reply = onceHttp().sendCustomRequest(request, method, device);
        device->setParent(reply);
        ++m_onceInFlight;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] {
            --m_onceInFlight;
            m_onceLastUse = appClock().nowMs();
        });
    } else {
        reply = m_http->sendCustomRequest(request, method, body);
    }
    m_inFlight.insert(reply);
    // Qt starts a request from the event loop, after whatever the caller goes on to do in this turn (laying
    // out the page the user moves to). Started here, it is on its way meanwhile.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    return awaitReply(reply, std::move(abort));
}

QNetworkAccessManager& BackendClient::onceHttp() {
    const qint64 now = appClock().nowMs();
    // Qt sends a request again by itself when its kept connection turns out closed; a request sent once fails
    // instead. After an idle gap a kept connection may have been closed by the server or a router without a
    // word reaching us, so the next request opens a fresh one. Within a burst the connection is reused.
    if (m_onceInFlight == 0 && now - m_onceLastUse >= kOnceIdleGap.count())
        m_onceHttp->clearConnectionCache();
    m_onceLastUse = now;
    return *m_onceHttp;
}

void BackendClient::preconnect() {
    if (m_closing)
        return;
    const qint64 now = appClock().nowMs();
    if (m_lastPreconnect && now - *m_lastPreconnect < kOnceIdleGap.count() / 2)
        return;
    m_lastPreconnect = now;
    const QUrl base(m_baseUrl);
    const bool secure = base.scheme() == QLatin1String("https");
    const quint16 port = quint16(base.port(secure ? 443 : 80));
    for (QNetworkAccessManager* manager : {m_http.get(), &onceHttp()}) {
#if QT_CONFIG(ssl)
        if (secure) {
            manager->connectToHostEncrypted(base.host(), port);
            continue;
        }
#endif
        manager->connectToHost(base.host(), port);
    }
}

QCoro::Task<HttpAnswer> BackendClient::awaitReply(QNetworkReply* reply, std::optional<AbortSwitch> abort) {
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    CancelHandle stop;
    if (abort)
        stop = abort->onTrip([reply] { reply->abort(); });
    // An answer past the limit is not read to its end: a hostile or broken server could fill the memory.
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 limit = m_answerLimit;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLarge, limit](qint64 received, qint64 total) {
                         if (*tooLarge || (received <= limit && total <= limit))
                             return;
                         *tooLarge = true;
                         reply->abort();
                     });
    co_await replyFinished(reply);
    m_inFlight.remove(reply);
    stop.cancel();

    if (abort)
        abort->throwIfTripped();
    if (*tooLarge)
        throw FormatException(QStringLiteral("The answer is larger than %1 bytes").arg(limit));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportException(reply->errorString(), static_cast<int>(reply->error()));
    HttpAnswer answer;
    answer.status = status.toInt();
    answer.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = reply->readAll();
    co_return answer;
}

Json BackendClient::decode(const HttpAnswer& answer) {
    if (answer.body.isEmpty())
        return nullptr;
    return tryParseJson(answer.body).value_or(Json(nullptr));
}

PostgrestException BackendClient::errorOf(const HttpAnswer& answer) {
    const Json body = decode(answer);
    const QString status = answer.status.toString();
    if (!body.is_object())
        return PostgrestException(answer.reasonPhrase, status);

    QString message = answer.reasonPhrase;
    if (present(body, "message"))
        message = jsonText(body["message"]);
    else if (present(body, "msg"))
        message = jsonText(body["msg"]);
    const QString code = present(body, "code") ? jsonText(body["code"]) : status;
    std::optional<Json> details;
    if (auto it = body.find("details"); it != body.end())
        details = *it;
    std::optional<QString> hint;
    if (present(body, "hint"))
        hint = jsonText(body["hint"]);
    return PostgrestException(message, code, details, hint);
}

namespace {

QCoro::Task<Json> callProcedure(BackendClient* client, QUrl address, Json params, AbortSwitch abort) {
    BackendClient::SendOptions options;
    options.jsonBody = std::move(params);
    options.abort = std::move(abort);
    const HttpAnswer answer = co_await client->send("POST", address, std::move(options));
    if (answer.status.isError())
        throw BackendClient::errorOf(answer);
    // Anything but the server's own answer (a proxy's page, a redirect) is no answer at all: taking it as one
    // would mark a queued sale as sent.
    if (answer.status < 200 || answer.status >= 300)
        throw FormatException(
            QStringLiteral("A procedure answered with status %1").arg(answer.status.code()));
    if (answer.body.isEmpty()) {
        if (answer.status == HttpStatus::NoContent)
            co_return Json(nullptr);
        throw FormatException(QStringLiteral("A procedure answered an empty body"));
    }
    co_return co_await parseJsonOffThread(answer.body);
}

} // namespace

FnFuture<Json> BackendClient::rpc(const QString& name, std::optional<Json> params) {
    checkPathName(name, "procedure");
    const QUrl address = url(QStringLiteral("/rpc/") + name);
    // The starter is copied as a std::function: sharing the body keeps those copies from copying the JSON.
    auto body = std::make_shared<const Json>(params ? std::move(*params) : Json::object());
    return FnFuture<Json>([this, address, body](AbortSwitch abort) {
        return callProcedure(this, address, *body, std::move(abort));
    });
}

} // namespace verallo
