#pragma once

#include "core/async/cancel_handle.h"
#include "core/json/json.h"
#include "core/time/clock.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace verallo {

class BackendClient;

// Realtime messages above this size are refused: an event is one row.
inline constexpr qsizetype kMaxRealtimeFrame = 1024 * 1024;

// One change event pushed by the backend: {"t": type, "table": table, "row": object}.
struct RealtimeEvent {
    QString type;
    std::optional<QString> table;
    std::optional<Json> row;

    // None for anything but a JSON object with a text "t" (or one larger than kMaxRealtimeFrame, or nested
    // absurdly deep).
    static std::optional<RealtimeEvent> parse(const QString& text);
};

// An open connection to a realtime room.
class RealtimeSocket {
public:
    virtual ~RealtimeSocket() = default;
    // The next text message; none once the connection has ended (closed here, by the server or the network).
    virtual QCoro::Task<std::optional<QString>> nextMessage() = 0;
    // Ends the connection; a pending `nextMessage` then gives none.
    virtual void close() = 0;
};

using RealtimeHeaders = QList<QPair<QByteArray, QByteArray>>;
// Opens a socket to the address with the given handshake headers, or raises.
using RealtimeConnector =
    std::function<QCoro::Task<std::shared_ptr<RealtimeSocket>>(QUrl address, RealtimeHeaders headers)>;

// The platform WebSocket: text frames only (binary ones are dropped), a ping every 25 s, and a
// TimeoutException when the connection is not open within 15 s. Timers follow `appClock()`.
QCoro::Task<std::shared_ptr<RealtimeSocket>> connectIoSocket(QUrl address, RealtimeHeaders headers);

using RealtimeListener = std::function<void(const RealtimeEvent&)>;

// One realtime room per business: the room connects when its first listener arrives, hands every event to
// all its listeners, reconnects after every loss with a growing delay, and goes away with its last listener.
// Failures stay silent: a room retries for as long as somebody listens, signed in or not.
class RealtimeHub {
public:
    static constexpr Millis kFirstDelay{3000};
    static constexpr Millis kMaxDelay{60000};

    explicit RealtimeHub(BackendClient& client, RealtimeConnector connector = connectIoSocket,
                         Millis firstDelay = kFirstDelay);
    // Stops every room.
    ~RealtimeHub();
    RealtimeHub(const RealtimeHub&) = delete;
    RealtimeHub& operator=(const RealtimeHub&) = delete;

    [[nodiscard]] CancelHandle listen(const QString& businessId, RealtimeListener listener);

    // ws(s)://host:port/<base path>/realtime/v1?business_id=<id>
    QUrl roomAddress(const QString& businessId) const;
    bool hasRoom(const QString& businessId) const { return m_rooms.count(businessId) > 0; }

private:
    class Room;
    friend class Room;

    BackendClient& m_client;
    RealtimeConnector m_connector;
    Millis m_firstDelay;
    std::map<QString, std::shared_ptr<Room>> m_rooms;
};

} // namespace verallo
