#include "features/onboarding/data/business_setup.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/providers.h"

#include <QLoggingCategory>

namespace verallo {

namespace {

Q_LOGGING_CATEGORY(lcOnboarding, "verallo.onboarding")

// Whether the server may have made the business although the caller never heard so.
bool outcomeUnknown(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TransportException&) {
        return true;
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> createBusiness(BackendClient* backend, std::shared_ptr<AppDatabase> db, QString userId,
                                 NewBusiness business, Clock& clock) {
    const Json params{{"p_name", sstr(business.name.trimmed())},
                      {"p_province", sstr(business.province)},
                      {"p_municipality", sstr(business.municipality)}};
    std::exception_ptr failure;
    try {
        co_await backend->rpc(QStringLiteral("create_business"), params).timeout(kCreateBusinessLimit, clock);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!outcomeUnknown(failure))
        std::rethrow_exception(failure);
    bool exists = false;
    try {
        exists = (co_await readMembershipMap(backend, db, userId)).has_value();
    } catch (...) {
        qCInfo(lcOnboarding)
            << "The membership could not be read back after a business creation without answer";
    }
    if (!exists)
        std::rethrow_exception(failure);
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
