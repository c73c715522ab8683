#pragma once

#include "core/async/shared_future.h"
#include "core/notifications/notification_platform.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace verallo::test {

// Records what reaches the operating system and answers as each test sets it.
class RecordingNotificationPlatform : public NotificationPlatform {
public:
    QCoro::Task<bool> initialize(NotificationChannel channel, TapHandler onTap) override;
    void show(const Notification& notification) override;
    void cancel(int id) override;
    QCoro::Task<std::optional<bool>> notificationsAllowed() override;
    QCoro::Task<std::optional<bool>> requestPermission() override;

    // Simulates the user tapping a notification with `payload`.
    void tap(const QString& payload) const;

    // Answers.
    bool initAnswer = true;
    bool initThrows = false;
    std::optional<Promise<void>> initGate; // initialisation waits for it when set
    bool showThrows = false;
    std::optional<bool> allowedAnswer;
    bool allowedThrows = false;
    std::optional<bool> permissionAnswer;
    bool permissionThrows = false;

    // Records.
    int initCalls = 0;
    std::optional<NotificationChannel> channel;
    std::vector<Notification> shown;
    std::vector<QDateTime> shownAt; // by appClock()
    std::vector<int> cancelled;

private:
    TapHandler m_onTap;
};

} // namespace verallo::test
