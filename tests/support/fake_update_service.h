#pragma once

#include "features/updates/ui/update_service.h"

#include <QStringList>

#include <optional>

namespace verallo::test {

// An update service that answers what the test sets and records what it was asked. It is the service in use
// for its lifetime.
class FakeUpdateService : public UpdateService {
public:
    std::optional<QString> installed;
    std::optional<AppUpdate> available;
    // What the release server publishes besides the offer; the offer is `available`.
    int publishedBuild = 0;
    QString publishedVersion;
    bool snoozed = false;
    // The release server cannot be reached.
    bool checkFails = false;
    QStringList calls;
    int prompts = 0;

    FakeUpdateService();
    ~FakeUpdateService() override;
    FakeUpdateService(const FakeUpdateService&) = delete;
    FakeUpdateService& operator=(const FakeUpdateService&) = delete;

    QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase* database) override;
    QCoro::Task<std::optional<LatestRelease>> fetchLatest() override;
    QCoro::Task<std::optional<AppUpdate>> checkForUpdate() override;
    QCoro::Task<bool> isSnoozed(AppDatabase* database, int buildNumber) override;
    void promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) override;
};

} // namespace verallo::test
