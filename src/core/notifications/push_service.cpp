/*
 * Ties the push client to the signed-in state, to system notifications and to the routes a message
 * may open. start initialises the client once and, if it is usable, attaches the listeners and
 * opens the route of the launch message. signedIn starts the service, registers the token and
 * joins the topic; signingOut undoes the last two. These coroutines can outlive the service, so
 * runStart, signedIn and signingOut take a watch before they suspend and test it before they touch
 * members again.
 */
#include "core/notifications/push_service.h"

#include "core/async/fire_and_forget.h"
#include "core/logging/log.h"
#include "core/notifications/system_notifier.h"

#include <QHash>
#include <QUrl>

namespace verallo {

namespace {

std::optional<QString> routeOf(const PushData& data) {
    const auto it = data.find(QStringLiteral("route"));
    if (it == data.end())
        return std::nullopt;
    return *it;
}

} // namespace

const QStringList& allowedPushRoutes() {
    static const QStringList routes{QStringLiteral("/mas/pedidos"), QStringLiteral("/mas/novedades"),
                                    QStringLiteral("/mas/configuracion")};
    return routes;
}

std::optional<QString> safeRoute(const std::optional<QString>& route) {
    // Two leading slashes would make the next segment a host name, so "//mas/pedidos" is refused
    // here.
    if (!route || !route->startsWith(u'/') || route->startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl url(*route, QUrl::StrictMode);
    if (!url.isValid() || !url.isRelative() || !url.authority().isEmpty())
        return std::nullopt;
    // The text as sent, not QUrl's normalised path: no escape or dot segment can dress up another route.
    qsizetype pathEnd = route->indexOf(u'?');
    // The path ends at whichever mark comes first: in "/mas/pedidos#a?b" that is the "#", and the
    // "?" belongs to the fragment.
    if (const qsizetype hash = route->indexOf(u'#'); hash >= 0 && (pathEnd < 0 || hash < pathEnd))
        pathEnd = hash;
    // The path must equal an allowed one exactly: "/mas/pedidos?id=7" passes and is returned with
    // its query, while "/mas/pedidos/7" gives nothing.
    if (!allowedPushRoutes().contains(route->left(pathEnd < 0 ? route->size() : pathEnd)))
        return std::nullopt;
    return route;
}

// The title alone decides the id, so two messages with the same title share one whatever their
// bodies say. A missing title counts as an empty one.
int pushNotificationId(const std::optional<QString>& title) {
    // Seeded explicitly: the default seed changes per process and ids must stay stable.
    return static_cast<int>(qHash(title.value_or(QString()), size_t(0)) & 0x7fffffff);
}

QCoro::Task<> showAsSystemNotification(PushMessage message) {
    co_await SystemNotifier::instance().show(pushNotificationId(message.title),
                                             message.title.value_or(QString()),
                                             message.body.value_or(QString()), routeOf(message.data));
}

PushService::PushService(std::unique_ptr<FirebasePush> client, RemoteProcedure rpc, ShowPushMessage show)
    : m_client(std::move(client)), m_rpc(std::move(rpc)), m_show(std::move(show)) {}

PushService::~PushService() {
    // Ends the watches first, so a coroutine that resumes later finds its watch expired and leaves
    // the members alone.
    m_alive.end();
    dispose();
}

QCoro::Task<> PushService::start() {
    // Callers that arrive during or after the first run share its result. m_start is not reset, so
    // a client found unusable is not tried again by this service.
    if (!m_start)
        m_start = SharedFuture<void>::start(runStart());
    // A copy in this frame keeps the shared result alive if the service goes away during the wait.
    const auto started = *m_start;
    co_await started;
}

QCoro::Task<> PushService::runStart() {
    const auto alive = m_alive.watch();
    bool active = false;
    try {
        active = co_await m_client->init();
    } catch (...) {
        qCInfo(lcApp).noquote() << "push messaging unavailable:" << errorLogText(std::current_exception());
        active = false;
    }
    if (alive.expired())
        co_return;
    m_active = active;
    if (!m_active)
        co_return;
    // Attached before the launch message is awaited, so that tokens and messages arriving during
    // that wait are heard.
    listen();
    std::optional<PushData> launchData;
    try {
        launchData = co_await m_client->initialData();
    } catch (...) {
        // The program opens where it would without a message.
        qCWarning(lcApp).noquote() << "launch message unreadable:" << errorLogText(std::current_exception());
    }
    if (!alive.expired() && launchData)
        openRoute(routeOf(*launchData));
}

void PushService::listen() {
    m_subscriptions.push_back(m_client->onTokenRefresh([this](const QString& token) {
        // Remembered even while signed out, so that signedIn has a token to fall back on if asking
        // the client for one throws.
        m_token = token;
        if (m_signedIn && !token.isEmpty())
            fireAndForget(registerToken(token), lcNetwork(), "registering the push token");
    }));
    m_subscriptions.push_back(m_client->onMessage([this](const PushMessage& message) {
        fireAndForget(showSafely(message), lcApp(), "showing a push message");
    }));
    m_subscriptions.push_back(
        m_client->onMessageOpened([this](const PushData& data) { openRoute(routeOf(data)); }));
}

QCoro::Task<> PushService::showSafely(PushMessage message) {
    // A copy in this frame: the service may go away while the message is being shown.
    const auto show = m_show;
    try {
        if (show)
            co_await show(std::move(message));
    } catch (...) {
        // A message that cannot be shown must not take the listener down with it.
        qCWarning(lcApp).noquote() << "push message not shown:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> PushService::registerToken(QString token) {
    // Copied into this frame because the call may still be running when the service is gone.
    const auto rpc = m_rpc;
    try {
        co_await rpc(QStringLiteral("register_push_token"),
                     Json{{"p_token", sstr(token)}, {"p_platform", "android"}, {"p_app", "verallo"}});
    } catch (...) {
        // The next sign-in or token refresh registers again.
        qCWarning(lcNetwork).noquote()
            << "push token not registered:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> PushService::signedIn() {
    const auto alive = m_alive.watch();
    // Set before start is awaited, so that a token refresh arriving in the meantime is registered
    // as well.
    m_signedIn = true;
    co_await start();
    // Signed out again while starting: nothing to register for.
    if (alive.expired() || !m_active || !m_signedIn)
        co_return;
    try {
        const std::optional<QString> token = co_await m_client->token();
        // An answer without a token clears the remembered one; an exception leaves it as it was.
        if (!alive.expired())
            m_token = token;
    } catch (...) {
        qCWarning(lcApp).noquote() << "push token unavailable:" << errorLogText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    // registerToken absorbs its own errors, so a failed registration does not keep the topic from
    // being joined.
    if (m_token && !m_token->isEmpty())
        co_await registerToken(*m_token);
    if (alive.expired() || !m_active)
        co_return;
    try {
        co_await m_client->subscribe(QString::fromLatin1(kTopic));
    } catch (...) {
        qCWarning(lcNetwork).noquote()
            << "push topic not subscribed:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> PushService::signingOut() {
    const auto alive = m_alive.watch();
    // Cleared before anything is awaited: a token refresh during sign-out is then not registered,
    // and a signedIn still waiting for start stops there.
    m_signedIn = false;
    if (!m_active)
        co_return;
    if (m_token && !m_token->isEmpty()) {
        const auto rpc = m_rpc;
        try {
            co_await rpc(QStringLiteral("unregister_push_token"), Json{{"p_token", sstr(*m_token)}});
        } catch (...) {
            // Signing out goes on; the server drops tokens that stop working.
            qCWarning(lcNetwork).noquote()
                << "push token not unregistered:" << errorLogText(std::current_exception());
        }
    }
    if (alive.expired() || !m_active)
        co_return;
    try {
        co_await m_client->unsubscribe(QString::fromLatin1(kTopic));
    } catch (...) {
        qCWarning(lcNetwork).noquote() << "push topic not left:" << errorLogText(std::current_exception());
    }
}

void PushService::openRoute(const std::optional<QString>& route) {
    // Launch messages and opened messages both pass through this check. A route that fails it, or
    // that comes while no opener is set, is dropped.
    const auto safe = safeRoute(route);
    if (safe && m_routeOpener)
        m_routeOpener(*safe);
}

// The listeners capture `this`, so the destructor calls this before the members go. A second call
// finds an empty list and does nothing.
void PushService::dispose() {
    m_subscriptions.clear();
}

} // namespace verallo
