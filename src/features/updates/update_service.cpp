/*
 * Provides an update service that has nothing to report or offer, and the accessor that returns it
 * unless another was set. Its answers are ready at once, so callers go straight down their
 * no-update path.
 */
#include "features/updates/update_service.h"

namespace verallo {

namespace {

// Not owned, so it must outlive its use.
UpdateService* s_override = nullptr;

} // namespace

QCoro::Task<std::optional<QString>> NoUpdateService::finishPendingUpdate(AppDatabase*) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<AppUpdate>> NoUpdateService::checkForUpdate() {
    co_return std::nullopt;
}

QCoro::Task<bool> NoUpdateService::isSnoozed(AppDatabase*, int) {
    co_return false;
}

void NoUpdateService::promptUpdate(QWidget*, const AppUpdate&, AppDatabase*) {}

UpdateService& updateService() {
    static NoUpdateService platform;
    return s_override ? *s_override : platform;
}

void setUpdateService(UpdateService* service) {
    s_override = service;
}

} // namespace verallo
