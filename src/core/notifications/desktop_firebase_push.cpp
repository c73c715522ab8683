/*
 * Stands in for a push client where there is none: init answers false, the listener registrations
 * drop their callback and return an empty handle, and the token and topic operations throw.
 */
#include "core/notifications/desktop_firebase_push.h"

#include "core/errors.h"

namespace verallo {

namespace {

StateError notAvailable() {
    return StateError(QStringLiteral("PUSH_NOT_AVAILABLE"));
}

} // namespace

QCoro::Task<bool> DesktopFirebasePush::init() {
    co_return false;
}

QCoro::Task<std::optional<QString>> DesktopFirebasePush::token() {
    // The co_return below is not reached, but it makes this function a coroutine, so the error
    // surfaces when the task is awaited and not at the call.
    throw notAvailable();
    co_return std::nullopt;
}

QCoro::Task<> DesktopFirebasePush::subscribe(QString) {
    throw notAvailable();
    co_return;
}

QCoro::Task<> DesktopFirebasePush::unsubscribe(QString) {
    throw notAvailable();
    co_return;
}

CancelHandle DesktopFirebasePush::onTokenRefresh(std::function<void(const QString&)>) {
    return {};
}

CancelHandle DesktopFirebasePush::onMessage(std::function<void(const PushMessage&)>) {
    return {};
}

CancelHandle DesktopFirebasePush::onMessageOpened(std::function<void(const PushData&)>) {
    return {};
}

QCoro::Task<std::optional<PushData>> DesktopFirebasePush::initialData() {
    co_return std::nullopt;
}

} // namespace verallo
