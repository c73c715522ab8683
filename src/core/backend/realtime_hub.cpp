/*
 * Keeps a reconnecting WebSocket per business id and hands its parsed events to that business's
 * listeners. The first listen for an id creates a room and starts its loop, which alternates an
 * attempt (token, connection, reading until the end) with a growing pause. IoSocket turns Qt's
 * signals into a queue that the loop's coroutine drains one message at a time. Stopping a room
 * sets a flag, closes the socket and fires the pending interrupt, so that the loop wakes wherever
 * it waits and then leaves. The shared state has no locks, so everything must run on one thread.
 */
#include "core/backend/realtime_hub.h"

#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/errors.h"
#include "core/json/json_parse.h"
#include "core/logging/log.h"

#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <deque>
#include <vector>

namespace verallo {

namespace {

constexpr Millis kConnectLimit{15000};
constexpr Millis kPingInterval{25000};

struct LaterDeleter {
    void operator()(QWebSocket* socket) const {
        // The socket may be inside one of its own signals when its owner lets it go.
        socket->abort();
        socket->deleteLater();
    }
};
using WebSocketPtr = std::unique_ptr<QWebSocket, LaterDeleter>;

// What the signal handlers and a waiting reader share; it outlives the socket object when a signal
// arrives while the owner is being torn down.
struct IoSocketState {
    std::deque<QString> queue;
    bool ended = false;
    std::optional<Promise<bool>> waiter;

    void wake() {
        if (!waiter)
            return;
        // Taken out and cleared before completing, because the reader may resume inside complete
        // and put a new waiter in place; clearing afterwards would lose that one.
        Promise<bool> pending = std::move(*waiter);
        waiter.reset();
        pending.complete(true);
    }
};

class IoSocket : public RealtimeSocket {
public:
    explicit IoSocket(WebSocketPtr socket) : m_socket(std::move(socket)) {
        auto state = m_state;
        QObject::connect(m_socket.get(), &QWebSocket::textMessageReceived, m_socket.get(),
                         [state](const QString& text) {
                             if (state->ended)
                                 return;
                             state->queue.push_back(text);
                             state->wake();
                         });
        QObject::connect(m_socket.get(), &QWebSocket::disconnected, m_socket.get(), [state] {
            state->ended = true;
            state->wake();
        });
        // The connection may have dropped before the handlers above were connected. That signal
        // will not come again, so without this a reader would wait for ever.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            m_state->ended = true;
        QWebSocket* raw = m_socket.get();
        m_ping = appClock().periodic(kPingInterval, [raw] { raw->ping(); });
    }

    ~IoSocket() override {
        // The ping timer holds a raw socket pointer, so it is cancelled before the socket goes.
        // The signals are cut next, so that the deleter's abort reaches no handler.
        m_ping.cancel();
        QObject::disconnect(m_socket.get(), nullptr, nullptr, nullptr);
    }

    QCoro::Task<std::optional<QString>> nextMessage() override {
        auto state = m_state;
        for (;;) {
            if (!state->queue.empty()) {
                QString text = state->queue.front();
                state->queue.pop_front();
                co_return text;
            }
            if (state->ended)
                co_return std::nullopt;
            // One read may be pending at a time, as emplace replaces an earlier waiter. Waking
            // only means looking again: texts queued before a disconnect are still handed out, and
            // none follows once the queue is empty.
            state->waiter.emplace();
            auto woken = state->waiter->future();
            co_await woken;
        }
    }

    void close() override {
        auto state = m_state;
        // Taken first, so that nothing the socket emits while closing resumes the reader under our feet.
        auto waiter = std::exchange(state->waiter, std::nullopt);
        m_ping.cancel();
        // Set before the socket closes, so that texts arriving meanwhile are dropped by the
        // handler; with the queue cleared too, the next read gives none.
        state->ended = true;
        state->queue.clear();
        m_socket->close();
        // Last: the reader may resume here and let this socket go.
        if (waiter)
            waiter->complete(true);
    }

private:
    WebSocketPtr m_socket;
    std::shared_ptr<IoSocketState> m_state = std::make_shared<IoSocketState>();
    CancelHandle m_ping;
};

} // namespace

std::optional<RealtimeEvent> RealtimeEvent::parse(const QString& text) {
    if (text.size() > kMaxRealtimeFrame)
        return std::nullopt;
    const std::optional<Json> parsed = tryParseJson(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json& json = *parsed;
    auto type = json.find("t");
    if (type == json.end() || !type->is_string())
        return std::nullopt;
    RealtimeEvent event;
    event.type = qstr(type->get<std::string>());
    // A "table" or "row" of the wrong kind is left unset instead of refusing the event: {"t": "x",
    // "table": 5} gives type "x" without a table.
    if (auto table = json.find("table"); table != json.end() && table->is_string())
        event.table = qstr(table->get<std::string>());
    if (auto row = json.find("row"); row != json.end() && row->is_object())
        event.row = *row;
    return event;
}

QCoro::Task<std::shared_ptr<RealtimeSocket>> connectIoSocket(QUrl address, RealtimeHeaders headers) {
    WebSocketPtr socket(new QWebSocket);
    // A larger message ends the connection (the room reconnects) before it fills the memory.
    socket->setMaxAllowedIncomingMessageSize(kMaxRealtimeFrame);
    socket->setMaxAllowedIncomingFrameSize(kMaxRealtimeFrame);
    QNetworkRequest request(address);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    // Settled by whichever comes first: connected, disconnected or the time limit. A failure
    // leaves through the co_await below, and the unique_ptr then lets go of the socket.
    Promise<bool> opened;
    {
        // Only for the opening: the handlers go with this object.
        QObject opening;
        QWebSocket* raw = socket.get();
        QObject::connect(raw, &QWebSocket::connected, &opening,
                         [opened]() mutable { opened.complete(true); });
        QObject::connect(raw, &QWebSocket::disconnected, &opening, [opened, raw]() mutable {
            opened.fail(TransportException(raw->errorString(), static_cast<int>(raw->error())));
        });
        CancelHandle limit = appClock().singleShot(kConnectLimit, [opened]() mutable {
            opened.fail(TimeoutException(QStringLiteral("Future not completed"), kConnectLimit.count()));
        });
        raw->open(request);
        co_await opened.future();
    }
    co_return std::make_shared<IoSocket>(std::move(socket));
}

// ------------------------------------------------------------------------------------------------ rooms

class RealtimeHub::Room : public std::enable_shared_from_this<Room> {
public:
    Room(RealtimeHub& hub, QString businessId) : m_hub(&hub), m_businessId(std::move(businessId)) {}

    int add(RealtimeListener listener) {
        // Ids count up from 1 and are not reused within a room, so an old handle cannot remove a
        // later listener.
        m_listeners.emplace_back(++m_nextId, std::move(listener));
        return m_nextId;
    }

    // Whether the room has no listener left.
    bool remove(int id) {
        std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
        return m_listeners.empty();
    }

    RealtimeHub* hub() const { return m_hub; }
    void detach() { m_hub = nullptr; }

    void stop() {
        // Closing may resume the loop to its end and drop the last other reference to this room.
        // The flag is set first, so that whatever resumes already sees the stop.
        auto keep = shared_from_this();
        m_stopped = true;
        if (auto socket = m_socket) {
            try {
                socket->close();
            } catch (...) {
                // The room is stopping either way.
                qCDebug(lcNetwork).noquote()
                    << "realtime close failed:" << errorLogText(std::current_exception());
            }
        }
        // Moved out before the call, because the resumed unlessStopped clears m_interrupt, which
        // would destroy the function while it runs.
        if (auto interrupt = std::exchange(m_interrupt, nullptr))
            interrupt();
    }

    static QCoro::Task<> run(std::shared_ptr<Room> room) { return room->loop(); }

private:
    // The work's result, or none when the room stops first (the work then goes on unobserved).
    template <typename T> QCoro::Task<std::optional<T>> unlessStopped(SharedFuture<T> work) {
        if (m_stopped)
            co_return std::nullopt;
        // Work and interrupt race to settle this, and the first one counts. An error of the work
        // is raised at the co_await below.
        Promise<std::optional<T>> race;
        work.onComplete([race, work]() mutable {
            if (work.hasError())
                race.fail(work.error());
            else
                race.complete(work.result());
        });
        // There is a single slot, so a room may have one such wait at a time.
        m_interrupt = [race]() mutable { race.complete(std::nullopt); };
        auto settled = race.future();
        std::optional<T> result = co_await settled;
        m_interrupt = nullptr;
        co_return result;
    }

    QCoro::Task<bool> pause(Millis delay) {
        Promise<bool> elapsed;
        CancelHandle timer = appClock().singleShot(delay, [elapsed]() mutable { elapsed.complete(true); });
        const auto waited = co_await unlessStopped(elapsed.future());
        // Settling it lets go of the waiter that `unlessStopped` left on it.
        elapsed.complete(false);
        co_return waited.has_value();
    }

    void deliver(const RealtimeEvent& event) {
        // Listeners may come and go while the event is handed out; this event goes to those present now.
        const auto listeners = m_listeners;
        // The copy also keeps a listener's function alive when it cancels its own handle during
        // the call.
        for (const auto& [id, listener] : listeners) {
            try {
                listener(event);
            } catch (...) {
                // One listener's fault must not cost the others their events, nor the room its connection.
                qCWarning(lcNetwork).noquote() << "realtime listener failed on" << event.type << ":"
                                               << errorLogText(std::current_exception());
            }
        }
    }

    QCoro::Task<> loop() {
        auto keep = shared_from_this();
        Millis delay = m_hub->m_firstDelay;
        // Kept apart from the hub, because attempt resets the delay with it at a point where the
        // hub may already be detached.
        const Millis firstDelay = delay;
        while (!m_stopped) {
            try {
                co_await attempt(delay, firstDelay);
            } catch (...) {
                // Refusals, lost networks and time-outs are all met the same way: wait and try again.
                qCInfo(lcNetwork).noquote()
                    << "realtime connection lost:" << errorLogText(std::current_exception());
            }
            if (m_stopped)
                break;
            if (!co_await pause(delay))
                break;
            // With the default first delay the waits run 3, 6, 12, 24, 48 and then 60 s, as 96 is
            // capped.
            delay = std::min(delay * 2, kMaxDelay);
        }
        m_socket.reset();
    }

    QCoro::Task<> attempt(Millis& delay, Millis firstDelay) {
        const auto token = co_await unlessStopped(
            SharedFuture<std::optional<QString>>::start(m_hub->m_client.auth().validAccessToken()));
        // The outer optional is empty when the room stopped, the inner one when there is no token.
        // Without a token the loop pauses and asks again. The m_stopped check must precede the use
        // of m_hub below, which is null after detach.
        if (!token || !*token || m_stopped)
            co_return;

        const RealtimeHeaders headers{{"authorization", "Bearer " + (**token).toUtf8()}};
        // Shared, so that a connection still opening when the room stops can be observed again
        // below and closed.
        auto connecting = SharedFuture<std::shared_ptr<RealtimeSocket>>::start(
            m_hub->m_connector(m_hub->roomAddress(m_businessId), headers));
        const auto socket = co_await unlessStopped(connecting);
        if (!socket || m_stopped) {
            // A connection that opens after the room stopped is of no use to anybody.
            connecting.onComplete([connecting] {
                if (!connecting.hasError() && connecting.result())
                    connecting.result()->close();
            });
            co_return;
        }

        m_socket = *socket;
        auto open = m_socket;
        // Needs no unlessStopped: stop closes m_socket, which ends the pending read. Texts that do
        // not parse are skipped and the connection stays.
        while (const auto text = co_await open->nextMessage()) {
            if (m_stopped)
                break;
            if (const auto event = RealtimeEvent::parse(*text))
                deliver(*event);
        }
        m_socket.reset();
        // Reached only after a connection had opened, so the next wait is short again; a failed
        // attempt raises past it and the delay keeps growing.
        delay = firstDelay;
    }

    RealtimeHub* m_hub;
    QString m_businessId;
    std::vector<std::pair<int, RealtimeListener>> m_listeners;
    int m_nextId = 0;
    std::shared_ptr<RealtimeSocket> m_socket;
    bool m_stopped = false;
    std::function<void()> m_interrupt;
};

// ------------------------------------------------------------------------------------------------ hub

RealtimeHub::RealtimeHub(BackendClient& client, RealtimeConnector connector, Millis firstDelay)
    : m_client(client), m_connector(std::move(connector)), m_firstDelay(firstDelay) {}

RealtimeHub::~RealtimeHub() {
    // The rooms are moved out and detached before they stop, so that a handle cancelled by code
    // resumed here finds no hub to touch.
    auto rooms = std::move(m_rooms);
    m_rooms.clear();
    for (auto& [id, room] : rooms) {
        room->detach();
        room->stop();
    }
}

CancelHandle RealtimeHub::listen(const QString& businessId, RealtimeListener listener) {
    auto& slot = m_rooms[businessId];
    const bool first = !slot;
    if (first)
        slot = std::make_shared<Room>(*this, businessId);
    std::shared_ptr<Room> room = slot;
    // Added before the loop starts, since a QCoro task runs at once up to its first suspension.
    const int id = room->add(std::move(listener));
    if (first) {
        // Runs for as long as the room does; it holds the room itself.
        auto running = Room::run(room);
        // Dropping the task object does not end the coroutine.
        Q_UNUSED(running);
    }
    std::weak_ptr<Room> weak = room;
    // A weak reference, so that a forgotten handle does not keep the room alive.
    return CancelHandle([weak, businessId, id] {
        auto room = weak.lock();
        if (!room || !room->remove(id))
            return;
        RealtimeHub* hub = room->hub();
        if (!hub)
            return;
        auto it = hub->m_rooms.find(businessId);
        // The slot may by now hold a newer room for the same business, which an old handle must
        // leave alone. Erasing comes before stopping, so that a listen made meanwhile gets a new
        // room.
        if (it != hub->m_rooms.end() && it->second == room) {
            hub->m_rooms.erase(it);
            room->stop();
        }
    });
}

QUrl RealtimeHub::roomAddress(const QString& businessId) const {
    const QUrl base(m_client.baseUrl());
    QUrl address = base;
    address.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    address.setPath(base.path() + QStringLiteral("/realtime/v1"));
    QUrlQuery query;
    // Encoded beforehand so that a "+" stays part of the id: "a+b" goes out as "a%2Bb".
    query.addQueryItem(QStringLiteral("business_id"),
                       QString::fromLatin1(QUrl::toPercentEncoding(businessId)));
    address.setQuery(query);
    address.setFragment({});
    return address;
}

} // namespace verallo
