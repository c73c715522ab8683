#pragma once

#include "core/notifications/firebase_push.h"

namespace verallo {

// Desktop builds have no push-messaging client: `init` answers false, so the push service stays inactive, and
// the other operations report "PUSH_NOT_AVAILABLE" should anything call them anyway.
class DesktopFirebasePush : public FirebasePush {
public:
    QCoro::Task<bool> init() override;
    QCoro::Task<std::optional<QString>> token() override;
    QCoro::Task<> subscribe(QString topic) override;
    QCoro::Task<> unsubscribe(QString topic) override;
    CancelHandle onTokenRefresh(std::function<void(const QString&)> listener) override;
    CancelHandle onMessage(std::function<void(const PushMessage&)> listener) override;
    CancelHandle onMessageOpened(std::function<void(const PushData&)> listener) override;
    QCoro::Task<std::optional<PushData>> initialData() override;
};

} // namespace verallo
