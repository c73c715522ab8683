#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace verallo {

class AppDatabase;

// A newer build offered by the release server.
struct AppUpdate {
    int buildNumber = 0;
    QString version;
    bool mandatory = false;
    bool operator==(const AppUpdate&) const = default;
};

// What the release server publishes: its latest build and version, and the offer made of it for this device
// (none when nothing newer fits).
struct LatestRelease {
    int buildNumber = 0;
    QString version;
    std::optional<AppUpdate> update;
    bool operator==(const LatestRelease&) const = default;
};

// Installing and offering new builds. The shell calls it once per run after its first frame.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // The version installed since the last run, once (the marker is cleared); nothing otherwise.
    virtual QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase* database) = 0;
    // What the release server publishes; nothing when it could not be read.
    virtual QCoro::Task<std::optional<LatestRelease>> fetchLatest() = 0;
    // A newer build than this one, or nothing.
    virtual QCoro::Task<std::optional<AppUpdate>> checkForUpdate() = 0;
    // Whether the user postponed `buildNumber` less than 24 h ago.
    virtual QCoro::Task<bool> isSnoozed(AppDatabase* database, int buildNumber) = 0;
    // Shows the offer above `context`; does not wait for the answer.
    virtual void promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) = 0;
};

// Linux builds are updated by the system's package manager: nothing to finish, check or offer.
class NoUpdateService : public UpdateService {
public:
    QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase* database) override;
    // This build: the package manager brings newer ones.
    QCoro::Task<std::optional<LatestRelease>> fetchLatest() override;
    QCoro::Task<std::optional<AppUpdate>> checkForUpdate() override;
    QCoro::Task<bool> isSnoozed(AppDatabase* database, int buildNumber) override;
    void promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) override;
};

// The service in use; the platform's own unless one was set.
UpdateService& updateService();
// Replaces the service (tests; a platform build); null goes back to the platform's own. Not owned.
void setUpdateService(UpdateService* service);

// The quiet check of a screen that has just appeared: an offer is prompted above `context`, unless it was
// postponed (a mandatory one always is). Nothing happens once `context` is gone. Failures raise.
QCoro::Task<void> offerUpdate(QPointer<QWidget> context, AppDatabase* database);

// The shell's work after its first frame: says that `database`'s pending update finished installing (through
// `showMessage`, above the shell), then offers a newer build unless it was postponed. Failures leave a log
// line; the shell may go at any wait.
QCoro::Task<void> reportAndOfferUpdate(QPointer<QWidget> shell, std::shared_ptr<AppDatabase> database,
                                       std::function<void(QWidget*, const QString&)> showMessage);

// "Buscar actualizaciones": says that it is looking, then prompts the offer, or tells that this build is the
// latest or that the release server could not be read. Completes once the answer is on screen, without
// waiting for its dialog to close.
QCoro::Task<void> checkNow(QWidget* context, AppDatabase* database);

} // namespace verallo
