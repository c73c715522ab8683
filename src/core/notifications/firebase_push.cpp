#include "core/notifications/firebase_push.h"

#include "core/notifications/desktop_firebase_push.h"

namespace verallo {

StreamSubscription& StreamSubscription::operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

void StreamSubscription::cancel() {
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

std::unique_ptr<FirebasePush> FirebasePush::create() {
    return std::make_unique<DesktopFirebasePush>();
}

} // namespace verallo
