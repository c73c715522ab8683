/*
 * Stands in for the update service from construction to destruction, registering itself as the one
 * in use. Each query first logs its name in `calls`, so the order of calls can be checked, and
 * then answers from the public fields, which a test may change between calls.
 */
#include "support/fake_update_service.h"

#include "core/errors.h"

namespace verallo::test {

FakeUpdateService::FakeUpdateService() {
    setUpdateService(this);
}

FakeUpdateService::~FakeUpdateService() {
    // Passes null, not the service that was in use before, so nested instances would not hand back
    // to each other.
    setUpdateService(nullptr);
}

QCoro::Task<std::optional<QString>> FakeUpdateService::finishPendingUpdate(AppDatabase*) {
    calls << QStringLiteral("finish");
    co_return installed;
}

QCoro::Task<std::optional<LatestRelease>> FakeUpdateService::fetchLatest() {
    calls << QStringLiteral("fetch");
    if (checkFails)
        co_return std::nullopt;
    // An offer wins over the published pair: an offer of build 12 beside publishedBuild 9 reports
    // 12.
    co_return LatestRelease{available ? available->buildNumber : publishedBuild,
                            available ? available->version : publishedVersion, available};
}

QCoro::Task<std::optional<AppUpdate>> FakeUpdateService::checkForUpdate() {
    calls << QStringLiteral("check");
    // The failure that fetchLatest gives as an empty result comes out here as an exception, when
    // the task is awaited.
    if (checkFails)
        throw StateError(QStringLiteral("sin conexión"));
    co_return available;
}

QCoro::Task<bool> FakeUpdateService::isSnoozed(AppDatabase*, int buildNumber) {
    calls << QStringLiteral("snoozed %1").arg(buildNumber);
    co_return snoozed;
}

void FakeUpdateService::promptUpdate(QWidget*, const AppUpdate& update, AppDatabase*) {
    calls << QStringLiteral("prompt %1").arg(update.buildNumber);
    ++prompts;
}

} // namespace verallo::test
