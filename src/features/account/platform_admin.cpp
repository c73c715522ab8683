/*
 * Asks the server whether the signed-in user is a platform administrator and publishes the answer
 * as a bool. Without a user the provider answers false by itself; otherwise it hands the backend
 * to the helper, which turns an exception from the call into false.
 */
#include "features/account/platform_admin.h"

#include "core/backend/backend_client.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/account/account_keys.h"

namespace verallo {

namespace {

constexpr Millis kAdminCheckLimit{10000};

QCoro::Task<bool> askPlatformAdmin(BackendClient* backend) {
    try {
        const Json answer =
            co_await backend->rpc(QStringLiteral("is_platform_admin")).timeout(kAdminCheckLimit);
        // The type test comes first because get<bool>() raises on anything but a JSON boolean. A
        // null answer is thus a plain no, without a log line.
        co_return answer.is_boolean() && answer.get<bool>();
    } catch (...) {
        // Unknown means no: the platform tools stay hidden.
        qCInfo(lcNetwork).noquote() << "platform admin check failed:"
                                    << errorLogText(std::current_exception());
        co_return false;
    }
}

} // namespace

const FutureProvider<bool> isPlatformAdminProvider{"isPlatformAdmin", [](Ref& ref) -> QCoro::Task<bool> {
                                                       // Watched, not read, so a change of user asks again.
                                                       const std::optional<QString> userId =
                                                           ref.watch(currentUserIdProvider);
                                                       if (!userId)
                                                           return detail::readyTask(false);
                                                       return askPlatformAdmin(ref.watch(backendProvider));
                                                   }};

} // namespace verallo
