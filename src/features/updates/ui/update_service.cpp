/*
 * Decides when a newer build is offered, announced in a system notification, or reported as
 * absent. The shell's start-up work, the user's manual check and the background check all ask
 * updateService(), which gives the feed-based service unless another was set. A release comes from
 * fetchLatest(), and its `update` member, when filled, is the offer that promptUpdate() shows.
 * Widgets can vanish while a coroutine waits, so they are held in QPointer and tested again after
 * a wait. offerUpdate() and notifyIfUpdateAvailable() let failures through, while their callers
 * here catch and log them.
 */
#include "features/updates/ui/update_service.h"

#include "app/messages/message_bar.h"
#include "app/theme/fonts.h"
#include "app/theme/theme.h"
#include "app/theme/theme_changes.h"
#include "app/ui/dialog_card.h"
#include "app/ui/plain_label.h"
#include "app/ui/soft_dialog.h"
#include "core/async/fire_and_forget.h"
#include "core/config/env.h"
#include "core/errors.h"
#include "core/logging/log.h"
#include "core/notifications/notification_id.h"
#include "core/notifications/system_notifier.h"
#include "features/updates/data/update_channel.h"
#include "features/updates/data/update_records.h"
#include "features/updates/ui/update_prompt.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace verallo {

namespace {

// Not owned. The coroutines below keep a reference to the service across their waits, so a service
// set here must outlive any check already running, even after it has been replaced.
UpdateService* s_override = nullptr;

// Wide enough for a version line, narrow enough for a 420 px window.
constexpr int kCardWidth = 372;
constexpr VrIcon kUpToDateIcon{0xE022};
constexpr VrIcon kNewerIcon{0xE034};

// A dialog that only informs: an optional icon, a title, a text and "Cerrar".
void showInfo(QWidget* context, const QString& title, const QString& text, VrIcon icon = {},
              ThemeColor iconColour = AppColors::success()) {
    // The captures are copies, so the builder keeps no reference to this function's arguments.
    openSoftDialog(context, [title, text, icon, iconColour](SoftDialog& dialog) -> QWidget* {
        const AppTextTheme theme = appTextTheme();
        QVBoxLayout* column = nullptr;
        auto* card = DialogCard::withColumn(kCardWidth, column);
        card->setObjectName(QStringLiteral("updateInfo"));
        // The default icon is null and adds no glyph; the dialog for a failed check uses this
        // form.
        if (!icon.isNull()) {
            auto* glyph = new QLabel(icon.text());
            setTextStyle(glyph, VrIcons::font(40), iconColour);
            column->addWidget(glyph);
        }
        QLabel* heading = plainLabel(title, theme.titleLarge);
        heading->setAccessibleName(title);
        column->addWidget(heading);
        column->addWidget(plainLabel(text, withSecondaryColor(theme.bodyMedium)));
        column->addSpacing(8);
        auto* close = new QPushButton(QStringLiteral("Cerrar"));
        close->setObjectName(QStringLiteral("close"));
        close->setProperty("variant", QStringLiteral("text"));
        close->setDefault(true);
        column->addWidget(close, 0, Qt::AlignRight);
        // With the dialog as context object, the connection ends when the dialog is destroyed, so
        // the captured reference is not used after that.
        QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.pop(); });
        return card;
    });
}

// How a newer build reaches this system when the feed makes no offer to it; empty where there is nothing to
// add.
QString howUpdatesArrive() {
#if defined(Q_OS_LINUX)
    // The text is appended to versionLines(), so it brings its own blank line.
    return QStringLiteral("\n\nEn Linux, Verallo se actualiza con los paquetes del sistema.");
#else
    return {};
#endif
}

QString versionLines(const LatestRelease& latest) {
    // One pass, so a version text holding "%" stays as published.
    return QStringLiteral("Versión instalada: %1 (build %2)\nÚltima publicada: %3 (build %4)")
        .arg(Env::version(), QString::number(Env::buildNumber()), latest.version,
             QString::number(latest.buildNumber));
}

} // namespace

FeedUpdateService::FeedUpdateService(QString baseUrl, QString supportFolder, int runningBuild)
    : m_baseUrl(std::move(baseUrl)), m_supportFolder(std::move(supportFolder)), m_runningBuild(runningBuild) {
}

// The two halves are independent: a channel that cannot name its cache folder leaves `packages`
// empty, and the pending update is still looked up in the database.
QCoro::Task<std::optional<QString>> FeedUpdateService::finishPendingUpdate(AppDatabase* database) {
    std::optional<QString> packages;
    try {
        packages = packageFolderIn((co_await updateChannel().invoke(QStringLiteral("cacheDir"))).toString());
    } catch (...) {
        // No installer beside the program (the desktop): no package cache to clean.
        qCDebug(lcApp).noquote() << "no package cache:" << errorLogText(std::current_exception());
    }
    if (!database)
        co_return std::nullopt;
    // The qualified name is needed: inside the class, the method of the same name hides the free
    // function.
    co_return co_await verallo::finishPendingUpdate(*database, packages, m_runningBuild);
}

QCoro::Task<std::optional<LatestRelease>> FeedUpdateService::fetchLatest() {
    return verallo::fetchLatest(m_baseUrl, m_runningBuild);
}

// Nothing comes back both when the feed gave no release and when the release carries no offer.
// checkNow() has to tell these apart and therefore calls fetchLatest() itself.
QCoro::Task<std::optional<AppUpdate>> FeedUpdateService::checkForUpdate() {
    const std::optional<LatestRelease> latest = co_await fetchLatest();
    co_return latest ? latest->update : std::nullopt;
}

// Without a database no postponement can be looked up, so the offer counts as not postponed.
QCoro::Task<bool> FeedUpdateService::isSnoozed(AppDatabase* database, int buildNumber) {
    if (!database)
        co_return false;
    co_return co_await verallo::isSnoozed(*database, buildNumber);
}

// Returns while the dialog's task is still running. The free function takes the offer by value, so
// the caller's `update` may go away meanwhile.
void FeedUpdateService::promptUpdate(QWidget* context, const AppUpdate& update, AppDatabase* database) {
    fireAndForget(verallo::promptUpdate(context, update, database, m_supportFolder), lcApp(),
                  QStringLiteral("offering an update"));
}

UpdateService& updateService() {
    // Built at the first call, even when an override is set. AppDataLocation depends on the
    // application and organization names, so both must be set before then.
    static FeedUpdateService platform(
        Env::apiUrl(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), Env::buildNumber());
    return s_override ? *s_override : platform;
}

void setUpdateService(UpdateService* service) {
    s_override = service;
}

QCoro::Task<void> offerUpdate(QPointer<QWidget> context, AppDatabase* database) {
    UpdateService& service = updateService();
    const std::optional<AppUpdate> update = co_await service.checkForUpdate();
    if (!update || !context)
        co_return;
    // A mandatory offer skips the question altogether; an optional one ends here if its own build
    // number was postponed, so putting off build 42 does not silence build 43.
    if (!update->mandatory && co_await service.isSnoozed(database, update->buildNumber))
        co_return;
    // Tested a second time because the widget may have closed during the wait for isSnoozed().
    if (context)
        service.promptUpdate(context, *update, database);
}

// The coroutine's own shared pointer keeps the database alive through all the waits, since the
// calls below get just the raw pointer. The finished update is reported before a newer one is
// offered, and a failure in the first step skips the second.
QCoro::Task<void> reportAndOfferUpdate(QPointer<QWidget> shell, std::shared_ptr<AppDatabase> database,
                                       std::function<void(QWidget*, const QString&)> showMessage) {
    UpdateService& service = updateService();
    std::exception_ptr failure;
    try {
        const std::optional<QString> installed = co_await service.finishPendingUpdate(database.get());
        if (installed && shell && showMessage)
            showMessage(shell, QStringLiteral("Verallo se actualizó a la versión ") + *installed);
        co_await offerUpdate(shell, database.get());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCWarning(lcNetwork).noquote() << "update check failed:" << errorLogText(failure);
}

QCoro::Task<void> checkNow(QWidget* contextArg, AppDatabase* database) {
    // Taken before the first wait; afterwards the raw pointer could be dangling.
    QPointer<QWidget> context(contextArg);
    UpdateService& service = updateService();
    showMessage(context, QStringLiteral("Buscando actualizaciones…"));
    std::optional<LatestRelease> latest;
    try {
        latest = co_await service.fetchLatest();
    } catch (...) {
        // An unreadable release feed reads as no answer.
        qCWarning(lcNetwork).noquote() << "update check failed:" << errorLogText(std::current_exception());
        latest.reset();
    }
    if (!context)
        co_return;
    // Takes away the "Buscando" message before the answer is shown.
    if (auto* bars = MessageBarManager::forContext(context))
        bars->closeCurrent();
    if (!latest) {
        showInfo(context, QStringLiteral("No se pudo consultar"),
                 QStringLiteral("Revisa la conexión a internet e inténtalo de nuevo."));
    } else if (latest->update) {
        // The user asked for this check, so a postponed offer is shown too: isSnoozed() is not
        // consulted.
        service.promptUpdate(context, *latest->update, database);
    } else if (latest->buildNumber > Env::buildNumber()) {
        // A newer build this device is not offered: saying it is up to date would be false.
        showInfo(context, QStringLiteral("Hay una versión nueva"), versionLines(*latest) + howUpdatesArrive(),
                 kNewerIcon, AppColors::accent());
    } else {
        // Reached when the published build is not above the running one: with build 42 running, a
        // feed at 42 or 41 ends here, while 43 without an offer takes the branch above.
        showInfo(context, QStringLiteral("Estás al día"), versionLines(*latest), kUpToDateIcon);
    }
}

int updateNotificationId(int build) {
    return notificationIdFor(QStringLiteral("update:") + QString::number(build));
}

QCoro::Task<> notifyIfUpdateAvailable(SystemNotifier& notifier, QString supportFolder) {
    const std::optional<AppUpdate> offer = co_await updateService().checkForUpdate();
    // If build 42 was the last one told of, an offer of 42 or 41 stops here and 43 goes on.
    if (!offer || offer->buildNumber <= lastNotifiedBuild(supportFolder))
        co_return;
    co_await notifier.show(updateNotificationId(offer->buildNumber),
                           QStringLiteral("Versión nueva disponible"),
                           QStringLiteral("Verallo tiene una actualización nueva (") + offer->version +
                               QStringLiteral("). Toca para instalarla"),
                           QStringLiteral("/mas/configuracion"));
    // Recorded after the notification is shown: if show() throws, the build stays unrecorded and a
    // later check tries it again.
    markUpdateNotified(supportFolder, offer->buildNumber);
}

QCoro::Task<bool> updateCheckDispatcher() {
    try {
        // The same folder the platform's service is given, so a build recorded by its prompt is
        // not announced again here.
        co_await notifyIfUpdateAvailable(SystemNotifier::instance(),
                                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    } catch (...) {
        // A check that failed is tried again at the runner's next turn.
        qCWarning(lcNetwork).noquote()
            << "background update check failed:" << errorLogText(std::current_exception());
    }
    co_return true;
}

} // namespace verallo
