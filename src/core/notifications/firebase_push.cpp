/*
 * Picks the concrete push client in one place, so callers depend on the interface alone.
 */
#include "core/notifications/firebase_push.h"

#include "core/notifications/desktop_firebase_push.h"

namespace verallo {

std::unique_ptr<FirebasePush> FirebasePush::create() {
    return std::make_unique<DesktopFirebasePush>();
}

} // namespace verallo
