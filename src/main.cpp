#include "main.h"

#include "app/notifications/tray_notification_platform.h"
#include "app/root/app_icon.h"
#include "app/root/first_window_size.h"
#include "app/root/licenses.h"
#include "app/root/single_instance.h"
#include "app/root/verallo_app.h"
#include "app/root/window_system_lifecycle.h"
#include "core/analytics/analytics.h"
#include "core/async/fire_and_forget.h"
#include "core/backend/backend_client.h"
#include "core/config/env.h"
#include "core/database/database_worker.h"
#include "core/feedback/feedback.h"
#include "core/lifecycle/lifecycle_source.h"
#include "core/logging/log.h"
#include "core/state/state.h"
#include "core/time/clock.h"
#include "features/features.h"
#include "features/updates/data/staged_update.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace verallo {

namespace {

constexpr Millis kStagingEvery{21'600'000};

std::unique_ptr<QWidget>& mainWindowSlot() {
    static std::unique_ptr<QWidget> window;
    return window;
}

std::unique_ptr<ProviderContainer>& rootScope() {
    static std::unique_ptr<ProviderContainer> container;
    return container;
}

// Lives as long as the process.
CancelHandle& stagingTimer() {
    static CancelHandle timer;
    return timer;
}

QCoro::Task<> countStart() {
    Analytics& analytics = Analytics::instance();
    co_await analytics.trackInstallOrUpdate();
    co_await analytics.trackOpen();
}

QCoro::Task<> stageUpdate() {
    co_await stagedUpdates().stageWindowsUpdate();
}

// The database file names the instance; without a documents folder, a file of the user's data folder does.
QString instanceDatabase() {
    try {
        return defaultDatabasePath();
    } catch (const std::exception&) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(data);
        return QDir(data).filePath(QStringLiteral("verallo.sqlite"));
    }
}

void raiseMainWindow() {
    qCInfo(lcApp, "another start of the program asked for this window");
    QWidget* window = mainWindowSlot().get();
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

std::unique_ptr<QWidget> makeNotConfiguredWindow() {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Verallo"));
    // The toolkit's own light look: none of the application's theme is loaded in this build.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        window->setStyle(fusion);
        fusion->setParent(window.get());
    }
    window->setPalette(window->style()->standardPalette());
    window->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 24, 24, 24);
    auto* text = new QLabel(window.get());
    text->setObjectName(QStringLiteral("notConfiguredText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setText(QStringLiteral("Verallo no está configurado.\n\n"
                                 "Compila de nuevo con los ajustes de compilación tomados del archivo .env "
                                 "(consulta .env.example y README)."));
    layout->addWidget(text, 0, Qt::AlignCenter);
    window->resize(firstWindowSize(kDesignWindowSize, window->screen()));
    return window;
}

QCoro::Task<> appMain() {
    if (co_await stagedUpdates().applyStagedWindowsUpdate()) {
        // The swap has started: end before anything is drawn, once the event loop runs.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        co_return;
    }
    // Qt carries every locale's date formats; there is nothing to load before formatting in Spanish.
    registerFontLicenses();

    // No backend configuration: one fixed screen, and no client, counters or timers.
    if (!Env::isConfigured()) {
        mainWindowSlot() = makeNotConfiguredWindow();
        mainWindowSlot()->show();
        co_return;
    }

    co_await BackendClient::initialize(Env::apiUrl());
    fireAndForget(Feedback::preload(), lcApp(), "preparing the sound engine");
    fireAndForget(countStart(), lcNetwork(), "counting the start");
    fireAndForget(stageUpdate(), lcNetwork(), "staging the update");
    stagingTimer() = appClock().periodic(
        kStagingEvery, [] { fireAndForget(stageUpdate(), lcNetwork(), "staging the update"); });
    installDesktopNotificationServices();

    registerFeatures();
    rootScope() = std::make_unique<ProviderContainer>();
    mainWindowSlot() = std::make_unique<VeralloApp>(*rootScope());
    mainWindowSlot()->show();
}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verallo"));
    QApplication::setOrganizationName(QStringLiteral("Verallo"));
    QApplication::setApplicationVersion(Env::version());
    QApplication::setWindowIcon(appIcon());
    // The installed desktop entry, so that the desktop groups the window under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("verallo"));

    // One program per user and database: a second start brings the first one's window to the front and
    // ends, before it opens anything.
    SingleInstance instance(instanceDatabase());
    if (!instance.claim())
        return 0;
    QObject::connect(&instance, &SingleInstance::raiseRequested, [] { raiseMainWindow(); });

    followWindowSystem(*appLifecycle());

    auto started = appMain();
    const int code = QApplication::exec();
    mainWindowSlot().reset();
    rootScope().reset();
    return code;
}

} // namespace verallo
