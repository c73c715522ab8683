/*
 * Keeps the open WebSocket connections of the test backend, each tagged with the business id from
 * its URL, and sends frames to those whose tag matches. A handshake passes `acceptUpgrade` first;
 * the server's signal for a finished one then runs `adopt`, which reads the business id again from
 * the socket's own request. A connection leaves the list when its socket disconnects or when the
 * list is cleared, and leaving the list is what ends the socket.
 */
#include "support/backend/realtime_rooms.h"

#include "support/backend/test_backend.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace verallo {

struct RealtimeRooms::Connection {
    QString businessId;
    QWebSocket* socket = nullptr;

    // The signals are cut before the abort, because `disconnected` would otherwise run `forget`
    // and erase from a list that is already being changed.
    ~Connection() {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        // It may be inside one of its own signals.
        socket->deleteLater();
    }
};

namespace {

void refuse(QTcpSocket* socket, const QByteArray& status) {
    socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

QString businessOf(const QUrl& url) {
    return QUrlQuery(url).queryItemValue(QStringLiteral("business_id"), QUrl::FullyDecoded);
}

} // namespace

RealtimeRooms::RealtimeRooms(TestBackend& backend, QAbstractHttpServer& server)
    : m_backend(backend), m_server(server) {
    QObject::connect(&m_server, &QAbstractHttpServer::newWebSocketConnection, &m_server, [this] { adopt(); });
}

RealtimeRooms::~RealtimeRooms() {
    // The handler captures `this` but lives as long as the server, so it has to go before this
    // object does. The null receiver removes every handler of that signal, not just this one.
    QObject::disconnect(&m_server, &QAbstractHttpServer::newWebSocketConnection, nullptr, nullptr);
}

bool RealtimeRooms::acceptUpgrade(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The first check that fails decides the status, so while handshakes are being refused even a
    // bad token gets 503 rather than 401.
    ++m_attempts;
    if (request.url().path() != QLatin1String("/realtime/v1")) {
        refuse(socket, "404 Not Found");
        return false;
    }
    if (m_refusing) {
        refuse(socket, "503 Service Unavailable");
        return false;
    }
    const QByteArray authorization = request.value("authorization");
    const QString token =
        authorization.startsWith("Bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    // The membership check further down dereferences this same lookup and relies on this test
    // having passed.
    if (token.isEmpty() || !m_backend.userOfAccessToken(token)) {
        refuse(socket, "401 Unauthorized");
        return false;
    }
    if (businessOf(request.url()).isEmpty()) {
        refuse(socket, "400 Bad Request");
        return false;
    }
    // A room carries the business's changes: only its members listen.
    if (!m_backend.roleIn(businessOf(request.url()), *m_backend.userOfAccessToken(token))) {
        refuse(socket, "403 Forbidden");
        return false;
    }
    m_lastToken = token;
    return true;
}

void RealtimeRooms::adopt() {
    // One signal may find several finished handshakes waiting, so the queue is drained each time.
    while (m_server.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server.nextPendingWebSocketConnection();
        if (!socket)
            continue;
        auto connection = std::make_unique<Connection>();
        connection->businessId = businessOf(socket->request().url());
        connection->socket = socket.release();
        QWebSocket* raw = connection->socket;
        QObject::connect(raw, &QWebSocket::disconnected, raw, [this, raw] { forget(raw); });
        m_connections.push_back(std::move(connection));
    }
}

void RealtimeRooms::forget(QWebSocket* socket) {
    std::erase_if(m_connections, [socket](const auto& connection) { return connection->socket == socket; });
}

void RealtimeRooms::push(const QString& businessId, const Json& event) {
    pushText(businessId, qstr(event.dump()));
}

void RealtimeRooms::pushText(const QString& businessId, const QString& text) {
    for (const auto& connection : m_connections)
        if (connection->businessId == businessId)
            connection->socket->sendTextMessage(text);
}

void RealtimeRooms::pushBinary(const QString& businessId, const QByteArray& bytes) {
    for (const auto& connection : m_connections)
        if (connection->businessId == businessId)
            connection->socket->sendBinaryMessage(bytes);
}

void RealtimeRooms::dropAll() {
    // Destroying each entry aborts its socket; `forget` does not run meanwhile, since the
    // destructor has already cut the signals.
    m_connections.clear();
}

int RealtimeRooms::connectionCount(const QString& businessId) const {
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(), [&](const auto& c) {
        return businessId.isEmpty() || c->businessId == businessId;
    }));
}

} // namespace verallo
