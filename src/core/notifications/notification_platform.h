#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace verallo {

// The one channel every notification goes through, on platforms that group notifications into channels.
struct NotificationChannel {
    QString id;
    QString name;
    QString description;
    QList<int> vibrationMs; // pause, buzz, pause, buzz ...
};

const NotificationChannel& notificationChannel();

struct Notification {
    int id = 0;
    QString title;
    QString body;
    std::optional<QString> payload; // a route to open when the user taps it
};

// What the operating system offers for notifications. Every operation may throw; SystemNotifier absorbs it.
class NotificationPlatform {
public:
    using TapHandler = std::function<void(const QString& payload)>;

    virtual ~NotificationPlatform() = default;

    // Prepares the service; true when notifications can be shown. `onTap` gets the payload of a tapped one.
    virtual QCoro::Task<bool> initialize(NotificationChannel channel, TapHandler onTap) = 0;
    virtual void show(const Notification& notification) = 0;
    // Withdraws a shown notification where the platform can.
    virtual void cancel(int id) = 0;
    // Nothing when the platform cannot tell.
    virtual QCoro::Task<std::optional<bool>> notificationsAllowed() = 0;
    // Nothing when the platform gives no answer.
    virtual QCoro::Task<std::optional<bool>> requestPermission() = 0;
};

} // namespace verallo
