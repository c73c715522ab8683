/*
 * Keeps what it is told to show or cancel and answers from fields the test sets. initialize stores
 * the tap handler, which tap later calls as a user's tap would.
 */
#include "support/recording_notification_platform.h"

#include "core/time/clock.h"

#include <stdexcept>

namespace verallo::test {

QCoro::Task<bool> RecordingNotificationPlatform::initialize(NotificationChannel givenChannel,
                                                            TapHandler onTap) {
    ++initCalls;
    channel = givenChannel;
    m_onTap = std::move(onTap);
    // Call count, channel and handler are stored before this wait, so a test can check them or tap
    // while it lasts. The answer fields are read after it and may still be changed meanwhile.
    if (initGate)
        co_await initGate->future();
    if (initThrows)
        throw std::runtime_error("notification service unavailable");
    co_return initAnswer;
}

void RecordingNotificationPlatform::show(const Notification& notification) {
    if (showThrows)
        throw std::runtime_error("show failed");
    shown.push_back(notification);
    // Added together with `shown`, so an index means the same notification in both lists.
    shownAt.push_back(appClock().now());
}

void RecordingNotificationPlatform::cancel(int id) {
    cancelled.push_back(id);
}

QCoro::Task<std::optional<bool>> RecordingNotificationPlatform::notificationsAllowed() {
    if (allowedThrows)
        throw std::runtime_error("query failed");
    co_return allowedAnswer;
}

QCoro::Task<std::optional<bool>> RecordingNotificationPlatform::requestPermission() {
    if (permissionThrows)
        throw std::runtime_error("request failed");
    co_return permissionAnswer;
}

void RecordingNotificationPlatform::tap(const QString& payload) const {
    // Without a stored handler a tap does nothing.
    if (m_onTap)
        m_onTap(payload);
}

} // namespace verallo::test
