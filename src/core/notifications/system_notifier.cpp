/*
 * Shows notifications at once or at an hour on the business clock, over a platform object that may
 * be absent. The coroutines first await init(), whose single run picks up the installed platform
 * and records in m_ready whether it can be used; cancel() alone goes ahead without that wait.
 * Immediate and scheduled notices both end in showNow(), while later ones wait in m_scheduler.
 * Platform failures are logged and turned into a plain result, so a caller's own work goes on.
 */
#include "core/notifications/system_notifier.h"

#include "core/logging/log.h"
#include "core/time/business_time.h"
#include "core/time/clock.h"

#include <QTime>

namespace verallo {

namespace {

std::shared_ptr<NotificationPlatform>& installedPlatform() {
    static std::shared_ptr<NotificationPlatform> platform;
    return platform;
}

} // namespace

const NotificationChannel& notificationChannel() {
    static const NotificationChannel channel{
        QStringLiteral("verallo_avisos"),
        QStringLiteral("Avisos"),
        QStringLiteral("Pagos, pedidos del catálogo, ventas de tus vendedores y productos que se acaban"),
        {0, 250, 150, 250},
    };
    return channel;
}

SystemNotifier& SystemNotifier::instance() {
    // Starts with no platform; runInit() or cancel() takes the installed one when first needed.
    // Since initialisation runs once, a platform installed after that run leaves m_ready false.
    static SystemNotifier notifier(nullptr);
    return notifier;
}

void SystemNotifier::installPlatform(std::shared_ptr<NotificationPlatform> platform) {
    installedPlatform() = std::move(platform);
}

SystemNotifier::SystemNotifier(std::shared_ptr<NotificationPlatform> platform)
    : m_platform(std::move(platform)) {}

SystemNotifier::~SystemNotifier() {
    m_alive.end();
}

QCoro::Task<> SystemNotifier::init() {
    // The shared run is kept in a member, so a caller that arrives while the platform is still
    // initialising joins it instead of initialising twice.
    if (!m_init)
        m_init = SharedFuture<void>::start(runInit());
    co_await *m_init;
}

QCoro::Task<> SystemNotifier::runInit() {
    if (!m_platform)
        m_platform = installedPlatform();
    if (!m_platform)
        co_return;
    // The watch is tested before any member is touched, because the platform may keep this handler
    // longer than the notifier lives. m_tapTarget is read at the tap, so a target set after
    // initialisation still receives it.
    auto onTap = [this, alive = m_alive.watch()](const QString& payload) {
        if (!alive.expired() && m_tapTarget)
            m_tapTarget(payload);
    };
    // The business clock needs nothing loaded, so scheduling is usable as soon as showing is.
    try {
        auto platform = m_platform;
        m_ready = co_await platform->initialize(notificationChannel(), onTap);
    } catch (...) {
        // Without a platform to show them, notifications are simply not offered.
        qCWarning(lcApp).noquote() << "notifications unavailable:" << errorLogText(std::current_exception());
        m_ready = false;
    }
}

QCoro::Task<> SystemNotifier::show(int id, QString title, QString body, std::optional<QString> payload) {
    co_await init();
    if (m_ready)
        showNow(Notification{id, std::move(title), std::move(body), std::move(payload)});
}

// Needs a platform: callers come here only after m_ready was true, and runInit() sets that only
// once m_platform is filled.
void SystemNotifier::showNow(const Notification& notification) {
    try {
        m_platform->show(notification);
    } catch (...) {
        // A notice that cannot be shown is lost; the work behind it is not.
        qCWarning(lcApp).noquote() << "notification not shown:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<> SystemNotifier::schedule(QDate day, int hour, int id, QString title, QString body) {
    co_await init();
    if (!m_ready)
        co_return;
    const QTime time(hour, 0);
    // An hour outside 0 to 23 makes an invalid QTime, so hour 24 is dropped here and does not roll
    // over to the next day.
    if (!day.isValid() || !time.isValid())
        co_return;
    // The shop's clock, not the device's nor a fixed zone: a reminder "at 09" means 09 where the business is.
    const QDateTime at = businessUtc(businessWall(day, time));
    // The exact present moment counts as past: asking for 9 when the business clock reads 09:00:00
    // schedules nothing.
    if (!at.isValid() || at <= appClock().now())
        co_return;
    Notification notification{id, std::move(title), std::move(body), std::nullopt};
    // The callback holds its own copy of the notification, since this coroutine's locals are gone
    // by the time it fires.
    m_scheduler.schedule(id, at, [this, notification] { showNow(notification); });
}

void SystemNotifier::cancel(int id) {
    // The id may be waiting or already on screen, so both places are told. The scheduler comes
    // first because it needs no platform.
    m_scheduler.cancel(id);
    if (!m_platform)
        m_platform = installedPlatform();
    if (!m_platform)
        return;
    try {
        m_platform->cancel(id);
    } catch (...) {
        qCWarning(lcApp).noquote() << "notification not withdrawn:" << errorLogText(std::current_exception());
    }
}

QCoro::Task<QList<int>> SystemNotifier::pendingIds() {
    co_await init();
    if (!m_ready)
        co_return QList<int>{};
    co_return m_scheduler.pendingIds();
}

QCoro::Task<bool> SystemNotifier::notificationsAllowed() {
    co_await init();
    // Tests the platform and not m_ready, so permission is still asked about when initialisation
    // failed or answered false.
    if (!m_platform)
        co_return true;
    std::optional<bool> answer;
    try {
        // The local reference keeps the platform alive through the wait; afterwards only the local
        // answer is used.
        auto platform = m_platform;
        answer = co_await platform->notificationsAllowed();
    } catch (...) {
        // Unknown counts as allowed: the platform refuses on its own when it must.
        qCInfo(lcApp).noquote() << "notification permission unknown:"
                                << errorLogText(std::current_exception());
    }
    co_return answer.value_or(true);
}

QCoro::Task<bool> SystemNotifier::requestPermission() {
    co_await init();
    if (!m_platform)
        co_return true;
    try {
        auto platform = m_platform;
        const std::optional<bool> answer = co_await platform->requestPermission();
        co_return answer.value_or(true);
    } catch (...) {
        qCWarning(lcApp).noquote() << "notification permission not asked:"
                                   << errorLogText(std::current_exception());
        co_return false;
    }
}

} // namespace verallo
