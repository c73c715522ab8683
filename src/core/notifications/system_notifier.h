#pragma once

#include "core/async/alive_token.h"
#include "core/async/shared_future.h"
#include "core/notifications/notification_platform.h"
#include "core/notifications/notification_scheduler.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace verallo {

// Operating-system notifications, now or at an hour of a day on the business clock. Callers (notice centre,
// update check, salary reminders) pick the ids and texts. Nothing here throws: while the platform is not
// ready every call quietly does nothing. UI thread only.
class SystemNotifier {
public:
    using TapTarget = std::function<void(const QString& route)>;

    // The process-wide notifier, over the platform given to installPlatform (none: never ready).
    static SystemNotifier& instance();
    // The program start gives the desktop platform here before anything notifies.
    static void installPlatform(std::shared_ptr<NotificationPlatform> platform);

    explicit SystemNotifier(std::shared_ptr<NotificationPlatform> platform);
    ~SystemNotifier();
    SystemNotifier(const SystemNotifier&) = delete;
    SystemNotifier& operator=(const SystemNotifier&) = delete;

    // Runs the platform's initialisation once; every later or concurrent call waits for that same run.
    QCoro::Task<> init();
    QCoro::Task<> show(int id, QString title, QString body, std::optional<QString> payload = std::nullopt);
    // At `hour`:00 of `day` as the business clock reads it; a moment not after now is dropped.
    QCoro::Task<> schedule(QDate day, int hour, int id, QString title, QString body);
    // The scheduled or shown notification with `id`; needs no initialisation.
    void cancel(int id);
    QCoro::Task<QList<int>> pendingIds();
    // True when the platform cannot tell.
    QCoro::Task<bool> notificationsAllowed();
    // True when the platform gives no answer, false when asking fails.
    QCoro::Task<bool> requestPermission();

    // Where a tapped notification's payload goes (the push service's route opener).
    void setTapTarget(TapTarget target) { m_tapTarget = std::move(target); }
    bool isReady() const { return m_ready; }

private:
    QCoro::Task<> runInit();
    void showNow(const Notification& notification);

    std::shared_ptr<NotificationPlatform> m_platform;
    std::optional<SharedFuture<void>> m_init;
    bool m_ready = false;
    TapTarget m_tapTarget;
    NotificationScheduler m_scheduler;
    // Lets the platform's tap handler outlive this notifier harmlessly.
    AliveToken m_alive;
};

} // namespace verallo
