#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/json/json.h"
#include "core/notifications/firebase_push.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace verallo {

// Sends a named remote procedure with its parameters through the backend client; gives the answer.
using RemoteProcedure = std::function<QCoro::Task<Json>(QString name, Json params)>;
// Presents a message that arrived while the application is open.
using ShowPushMessage = std::function<QCoro::Task<>(PushMessage message)>;
using RouteOpener = std::function<void(const QString& route)>;

// The routes a message or notification may open.
const QStringList& allowedPushRoutes();
// `route` when it is a plain relative address whose path is one of the allowed routes (query kept), else
// nothing. Messages come from outside: nothing else may steer the application.
std::optional<QString> safeRoute(const std::optional<QString>& route);
// A stable notification id for a message title (the same title replaces the previous notification).
int pushNotificationId(const std::optional<QString>& title);
// Shows a message as a system notification through SystemNotifier::instance().
QCoro::Task<> showAsSystemNotification(PushMessage message);

// Registers this device for push messages of the signed-in user and opens the screens messages name. Where
// the client is not usable (the desktop) it stays inactive and every step after `start` does nothing.
// UI thread only.
class PushService {
public:
    static constexpr const char* kTopic = "updates";

    PushService(std::unique_ptr<FirebasePush> client, RemoteProcedure rpc,
                ShowPushMessage show = showAsSystemNotification);
    ~PushService();
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    // Initialises the client and starts listening, once; every caller waits for that one run.
    QCoro::Task<> start();
    // Registers the device token for the user now signed in and joins the topic.
    QCoro::Task<> signedIn();
    // Withdraws the token and leaves the topic; never throws.
    QCoro::Task<> signingOut();
    // Opens `route` when it is safe and an opener is set.
    void openRoute(const std::optional<QString>& route);
    void setRouteOpener(RouteOpener opener) { m_routeOpener = std::move(opener); }
    // Stops listening to the client.
    void dispose();

    bool isActive() const { return m_active; }
    bool isSignedIn() const { return m_signedIn; }
    std::optional<QString> token() const { return m_token; }

private:
    QCoro::Task<> runStart();
    QCoro::Task<> registerToken(QString token);
    QCoro::Task<> showSafely(PushMessage message);
    void listen();

    std::unique_ptr<FirebasePush> m_client;
    RemoteProcedure m_rpc;
    ShowPushMessage m_show;
    bool m_active = false;
    std::optional<SharedFuture<void>> m_start;
    std::optional<QString> m_token;
    bool m_signedIn = false;
    RouteOpener m_routeOpener;
    std::vector<CancelHandle> m_subscriptions;
    // Work still in flight when this service goes away checks it after every wait.
    AliveToken m_alive;
};

} // namespace verallo
