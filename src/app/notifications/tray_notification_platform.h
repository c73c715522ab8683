#pragma once

#include "core/notifications/notification_platform.h"

#include <QString>

#include <memory>

class QSystemTrayIcon;

namespace verallo {

// Desktop notifications as tray balloons. The tray shows one message at a time and cannot withdraw it, so
// `cancel` only forgets the payload of the message on screen.
class TrayNotificationPlatform : public NotificationPlatform {
public:
    TrayNotificationPlatform();
    ~TrayNotificationPlatform() override;

    QCoro::Task<bool> initialize(NotificationChannel channel, TapHandler onTap) override;
    void show(const Notification& notification) override;
    void cancel(int id) override;
    QCoro::Task<std::optional<bool>> notificationsAllowed() override;
    QCoro::Task<std::optional<bool>> requestPermission() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_tray;
    TapHandler m_onTap;
    int m_shownId = 0;
    std::optional<QString> m_shownPayload;
};

// Installs the tray notifications and the folder-revealing share sheet as the process's defaults.
void installDesktopNotificationServices();

} // namespace verallo
