#include "features/onboarding/data/business_setup.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/json/json.h"
#include "core/logging/log.h"

#include <QUuid>

namespace verallo {

QString newBusinessRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QCoro::Task<void> createBusiness(BackendClient* backend, NewBusiness business, Clock& clock) {
    const Json params{{"p_name", sstr(business.name.trimmed())},
                      {"p_province", sstr(business.province)},
                      {"p_municipality", sstr(business.municipality)},
                      {"p_request_id", sstr(business.requestId)}};
    co_await backend->rpc(QStringLiteral("create_business"), params).timeout(kCreateBusinessLimit, clock);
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
