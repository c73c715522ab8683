#pragma once

#include "features/updates/data/release_feed.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace verallo {

class AppDatabase;
class SystemNotifier;

// Installing and offering new builds. The shell calls it once per run after its first frame.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // The version installed since the last run, once; nothing otherwise.
    virtual QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase* database) = 0;
    // What the release feed publishes; nothing when it could not be read.
    virtual QCoro::Task<std::optional<LatestRelease>> fetchLatest() = 0;
    // A newer build than this one offered to this device, or nothing.
    virtual QCoro::Task<std::optional<AppUpdate>> checkForUpdate() = 0;
    // Whether the user postponed `buildNumber` less than 24 h ago.
    virtual QCoro::Task<bool> isSnoozed(AppDatabase* database, int buildNumber) = 0;
    // Shows the offer above `context`; does not wait for the answer.
    virtual void promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) = 0;
};

// The platform's service: the maker's release feed at `baseUrl`, and the package installer of the update
// channel. The feed makes no offer to a desktop build (it has no processor type to ask for), so here the
// prompt never opens by itself.
class FeedUpdateService : public UpdateService {
public:
    // `supportFolder` holds the record of the builds the user was told of.
    FeedUpdateService(QString baseUrl, QString supportFolder, int runningBuild);

    QCoro::Task<std::optional<QString>> finishPendingUpdate(AppDatabase* database) override;
    QCoro::Task<std::optional<LatestRelease>> fetchLatest() override;
    QCoro::Task<std::optional<AppUpdate>> checkForUpdate() override;
    QCoro::Task<bool> isSnoozed(AppDatabase* database, int buildNumber) override;
    void promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) override;

    const QString& supportFolder() const { return m_supportFolder; }

private:
    QString m_baseUrl;
    QString m_supportFolder;
    int m_runningBuild;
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

// "Buscar actualizaciones": says that it is looking, then prompts the offer, or tells what the feed
// publishes: "Estás al día" only when nothing newer is published; a newer build without an offer for this
// device is named, with how it reaches this system. Completes once the answer is on screen, without waiting
// for its dialog to close.
QCoro::Task<void> checkNow(QWidget* context, AppDatabase* database);

// The background check: a system notification for an offer newer than any the user was told of, which is
// then recorded in `supportFolder`.
QCoro::Task<> notifyIfUpdateAvailable(SystemNotifier& notifier, QString supportFolder);
// What a background task runner calls: runs the check and reports success, also when the check failed.
QCoro::Task<bool> updateCheckDispatcher();

// The system notification that tells of `build`: the same as the notice of that build.
int updateNotificationId(int build);

} // namespace verallo
