/*
 * Sends the onboarding writes to the backend: creating a business, setting its location and ending
 * the session. A creation passes through a RepeatSafeWrite, which gets one function that sends the
 * call and one that looks for its effect in the user's membership. The location call goes out
 * directly under its own time limit. Errors of both reach the caller, while a failed sign-out ends
 * in the log.
 */
#include "features/onboarding/data/business_setup.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcOnboarding, "verallo.onboarding")

} // namespace

QCoro::Task<void> createBusiness(BackendClient* backend, std::shared_ptr<AppDatabase> db, QString userId,
                                 NewBusiness business, RepeatSafeWrite<bool> write, Clock& clock) {
    const Json params{{"p_name", sstr(business.name.trimmed())},
                      {"p_province", sstr(business.province)},
                      {"p_municipality", sstr(business.municipality)}};
    Clock* timer = &clock;
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // send and find are named locals that live until run has finished.
    const auto send = [backend, params, timer]() -> QCoro::Task<bool> {
        // The limit covers one sending, so a second one starts with a full 20 seconds again.
        co_await backend->rpc(QStringLiteral("create_business"), params)
            .timeout(kCreateBusinessLimit, *timer);
        co_return true;
    };
    // A user who is a member of a business now has made it: onboarding is for users without one.
    const auto find = [backend, db, userId]() -> QCoro::Task<std::optional<bool>> {
        if ((co_await readMembershipMap(backend, db, userId)).has_value())
            co_return true;
        // An empty result means no membership was found, which is different from a failed read:
        // that one raises.
        co_return std::nullopt;
    };
    std::exception_ptr failure;
    try {
        co_await write.run(send, find);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Logged just for an outcome that is still unknown; other errors go to the caller without
        // a line here. The original exception is rethrown either way, so its type survives.
        if (write.isUnknown())
            qCInfo(lcOnboarding).noquote()
                << "business creation without answer, not read back:" << errorLogText(failure);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> setBusinessLocation(BackendClient* backend, QString businessId, QString province,
                                      QString municipality, Clock& clock) {
    const Json params{{"p_business", sstr(businessId)},
                      {"p_province", sstr(province)},
                      {"p_municipality", sstr(municipality)}};
    co_await backend->rpc(QStringLiteral("set_business_location"), params).timeout(kSaveLocationLimit, clock);
}

QCoro::Task<void> signOutOf(BackendClient* backend) {
    try {
        co_await backend->auth().signOut();
    } catch (...) {
        // Signing out ends the local session whatever the server says; nothing is left to undo.
        qCWarning(lcAuth).noquote() << "sign-out failed:" << errorLogText(std::current_exception());
    }
}

} // namespace verallo
