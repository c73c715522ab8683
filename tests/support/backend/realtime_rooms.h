#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QAbstractHttpServer;
class QHttpServerRequest;
class QTcpSocket;
class QWebSocket;

namespace verallo {

class TestBackend;

// The backend's realtime side: WebSocket rooms at "/realtime/v1?business_id=…" on the HTTP port. A
// handshake needs a valid bearer token of an active member of the business it names (403 otherwise); tests
// push events into a business's room, cut every connection or have new ones refused.
class RealtimeRooms {
public:
    RealtimeRooms(TestBackend& backend, QAbstractHttpServer& server);
    ~RealtimeRooms();
    RealtimeRooms(const RealtimeRooms&) = delete;
    RealtimeRooms& operator=(const RealtimeRooms&) = delete;

    // Decides a WebSocket upgrade request: true lets the server finish the handshake and hand the connection
    // here; false after writing the refusal's HTTP answer.
    bool acceptUpgrade(const QHttpServerRequest& request, QTcpSocket* socket);

    // Sends `event` as a text frame to every connection of the business.
    void push(const QString& businessId, const Json& event);
    void pushText(const QString& businessId, const QString& text);
    void pushBinary(const QString& businessId, const QByteArray& bytes);
    // Cuts every open connection (the clients see a lost connection).
    void dropAll();
    // While set, handshakes are refused with 503.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Open connections, of one business or (empty id) of all.
    int connectionCount(const QString& businessId = {}) const;
    // Handshakes received, accepted or not.
    int attempts() const { return m_attempts; }
    // The bearer token of the last accepted handshake.
    QString lastToken() const { return m_lastToken; }

private:
    struct Connection;
    void adopt();
    void forget(QWebSocket* socket);

    TestBackend& m_backend;
    QAbstractHttpServer& m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_refusing = false;
    int m_attempts = 0;
    QString m_lastToken;
};

} // namespace verallo
