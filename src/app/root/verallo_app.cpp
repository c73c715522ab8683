/*
 * Runs the application's top window around the router and turns outside events into calls on the
 * shared provider container. The constructor holds the routes, applies the look, takes in the
 * router and then attaches the listeners; settleSession gives the hold back. From there control
 * enters through changes of user and membership, the foreground state, the live timer, resizes and
 * tapped notifications. Work that must wait runs as coroutines nobody waits for: settleSession,
 * clearUserCaches and showTutorialOnce keep a token of m_alive, which tells them after a wait
 * whether the window is still there.
 */
#include "app/root/verallo_app.h"

#include "app/app_keys.h"
#include "app/root/app_icon.h"
#include "app/root/app_registry.h"
#include "app/root/first_window_size.h"
#include "app/root/spanish_texts.h"
#include "app/router/app_routes.h"
#include "app/router/location.h"
#include "app/router/router.h"
#include "app/theme/app_colors.h"
#include "app/theme/theme.h"
#include "app/theme/theme_mode.h"
#include "app/ui/enter_presses_buttons.h"
#include "core/analytics/analytics.h"
#include "core/async/fire_and_forget.h"
#include "core/async/shared_future.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/feedback/feedback_prefs.h"
#include "core/logging/log.h"
#include "core/notifications/push_service.h"
#include "core/notifications/system_notifier.h"
#include "core/providers.h"
#include "core/sync/sync_service.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace verallo {

namespace {

// Bounds the wait for the location answer, because showTutorialOnce starts none of its later steps
// before locationMissing returns.
constexpr Millis kLocationLimit{10000};

// Empty means the platform is asked; a value set for testing wins over it. Being a function's
// static, it is ready whichever code asks first.
std::optional<bool>& platformDarkOverride() {
    static std::optional<bool> dark;
    return dark;
}

std::optional<double>& platformTextScaleOverride() {
    static std::optional<double> scale;
    return scale;
}

// Qt 6.4 cannot tell the system's colour scheme: Windows keeps it in the registry; elsewhere "system" is
// light unless VERALLO_SYSTEM_THEME says "dark".
bool platformIsDark() {
    if (platformDarkOverride())
        return *platformDarkOverride();
#ifdef Q_OS_WIN
    QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing value reads as 1, so a system without this setting counts as light; a stored 0
    // means dark.
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    return qEnvironmentVariable("VERALLO_SYSTEM_THEME")
               .compare(QStringLiteral("dark"), Qt::CaseInsensitive) == 0;
#endif
}

// The size the desktop asks texts to be drawn at, over the normal one: Windows keeps the "Make text bigger"
// setting in the registry (100 to 225 %); elsewhere the desktop's scaling reaches the window as a whole, and
// VERALLO_TEXT_SCALE may ask for more.
double platformTextScaleNow() {
    if (platformTextScaleOverride())
        return *platformTextScaleOverride();
    double scale = 1.0;
#ifdef Q_OS_WIN
    QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                            QSettings::NativeFormat);
    // The setting is a percentage: 150 gives 1.5, and a missing value reads as 100 and leaves the
    // scale at 1.0.
    scale = accessibility.value(QStringLiteral("TextScaleFactor"), 100).toDouble() / 100.0;
#else
    // A variable that is unset or not a number leaves ok false, and the scale stays at 1.0.
    bool ok = false;
    const double asked = qEnvironmentVariable("VERALLO_TEXT_SCALE").toDouble(&ok);
    if (ok)
        scale = asked;
#endif
    // Holds on every platform and for the testing value's absence alike: an asked 5 becomes 3.0
    // and 0.1 becomes 0.5. A testing value has returned above and is not limited.
    return std::clamp(scale, 0.5, 3.0);
}

// The service is taken by value, so the coroutine's own copy of the pointer keeps it alive until
// start has finished. writeEmptyInvite holds its database in the same way.
QCoro::Task<> startPush(std::shared_ptr<PushService> service) {
    co_await service->start();
}

QCoro::Task<> writeEmptyInvite(std::shared_ptr<AppDatabase> db) {
    try {
        co_await db->setValue(kv::pendingInvite.name(), QString());
    } catch (...) {
        // At worst an old invitation is offered again at the next sign-in.
        qCWarning(lcDatabase).noquote()
            << "invitation not cleared:" << errorLogText(std::current_exception());
    }
}

const AppHooks& hooks() {
    return appRegistry().hooks;
}

QCoro::Task<> flushCounters() {
    co_await Analytics::instance().flush();
}

} // namespace

// The watcher is given rebuild as its callback, so a change in a value that rebuild watches brings
// the look up to date again.
VeralloApp::VeralloApp(ProviderContainer& container, SyncHooks sync, QWidget* parent)
    : QWidget(parent), m_container(container), m_sync(std::move(sync)),
      m_watch(container, this, [this] { rebuild(); }) {
    setObjectName(QStringLiteral("veralloApp"));
    setWindowTitle(QStringLiteral("Verallo"));
    setWindowIcon(appIcon());
    setMinimumSize(kMinimumSize);
    useSpanishQtTexts();
    pressFocusedButtonsWithEnter();
    // Each hook is filled in by itself: a caller that passes only start keeps it and gets the
    // default run. The lambdas may capture this because they live in a member of it.
    if (!m_sync.start)
        m_sync.start = [this](const QString& businessId) {
            // A failure ends here rather than in onMembershipChanged, which still has the
            // first-run steps to start after this call.
            try {
                fireAndForget(m_container.read(syncServiceProvider)->start(businessId), lcSync(),
                              "starting the sync");
            } catch (...) {
                // No backend or database in this run: nothing to sync.
                qCWarning(lcSync).noquote() << "sync not started:" << errorLogText(std::current_exception());
            }
        };
    if (!m_sync.run)
        m_sync.run = [this](const QString& businessId, bool force) {
            try {
                m_container.read(syncServiceProvider)->run(businessId, force);
            } catch (...) {
                // The pass is dropped, not queued; the next return to the foreground asks for one
                // again.
                qCWarning(lcSync).noquote() << "sync pass not run:" << errorLogText(std::current_exception());
            }
        };

    // The loading page stays until the session is settled: a forgotten session must not show its screens.
    m_container.notifier(routeHoldProvider).hold();

    // The theme, its fonts and the text scale of the window's size are installed before the router builds
    // the first screen: a widget built earlier keeps the toolkit's default font.
    resize(firstWindowSize(kDesignWindowSize, screen()));
    // Called directly, since a window not yet shown gets its resize event only before it is shown.
    // By then m_column exists, which arrange needs. At the design's full width of 1280 the width
    // factor is already 1.15.
    rebuild();

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("appColumn"));
    auto* columnLayout = new QVBoxLayout(m_column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    m_router = m_container.read(routerProvider);
    m_router->setParent(m_column);
    columnLayout->addWidget(m_router);

    // Ticks in the background are skipped and not made up for: setApplicationState refreshes at
    // the return, whatever the timer's phase.
    m_liveTimer = appClock().periodic(kLiveRefreshEvery, [this] {
        if (m_state == Qt::ApplicationActive)
            refreshLive();
    });

    fireAndForget(settleSession(), lcAuth(), "settling the session");

    try {
        std::shared_ptr<PushService> push = m_container.read(pushServiceProvider);
        // The push service is shared and may outlive this window, so its opener checks a guarded
        // pointer instead of using this.
        QPointer<VeralloApp> self(this);
        push->setRouteOpener([self](const QString& route) {
            if (self)
                self->openPushRoute(route);
        });
        // The notifier and the sign-out hook get weak pointers, so neither keeps the service
        // alive; once it is gone, a tap or a sign-out simply passes it by.
        std::weak_ptr<PushService> weakPush = push;
        SystemNotifier::instance().setTapTarget([weakPush](const QString& route) {
            if (auto service = weakPush.lock())
                service->openRoute(route);
        });
        m_container.read(backendProvider)->auth().setSignOutHook([weakPush]() -> QCoro::Task<void> {
            if (auto service = weakPush.lock())
                co_await service->signingOut();
        });
        fireAndForget(startPush(push), lcApp(), "starting push messages");
    } catch (...) {
        // No push service on this platform or in this run: nothing to wire.
        qCInfo(lcApp).noquote() << "push messages not wired:" << errorLogText(std::current_exception());
    }

    // The final true also delivers the value of this moment, so a user already signed in at start
    // gets the signedIn steps. The next listener goes without it: finding that user at start is no
    // change and must not clear the caches.
    m_watch.listen(
        currentUserIdProvider,
        [this](const std::optional<QString>& userId) {
            if (!userId)
                return;
            for (const auto& start : hooks().signedIn)
                fireAndForget(start(m_container), lcApp(), "a sign-in step");
        },
        true);
    m_watch.listen(currentUserIdProvider, [this](const std::optional<std::optional<QString>>& previous,
                                                 const std::optional<QString>& next) {
        // The outer optional is empty when there was no earlier value. It is flattened to "no
        // user", so onUserChanged treats both cases as a sign-in when a user follows.
        onUserChanged(previous.value_or(std::nullopt), next);
    });
    m_watch.listen(membershipProvider,
                   [this](const AsyncValue<std::optional<Membership>>&) { onMembershipChanged(); });
    // Kept alive for the whole run.
    const auto keep = [](const auto&) {};
    m_watch.listen(feedbackPrefsProvider, keep);
    for (const auto& keepAlive : hooks().keepAlive)
        keepAlive(m_watch);
    // Has its own try because the root must still connect to the application's state below when
    // the watcher cannot be had.
    try {
        m_watch.listen(pushWatcherProvider, keep);
    } catch (...) {
        // The program runs without push messages.
        qCWarning(lcApp).noquote() << "push messages not watched:" << errorLogText(std::current_exception());
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &VeralloApp::setApplicationState);
}

VeralloApp::~VeralloApp() {
    // Comes first, so a coroutine that resumes later finds its token expired before it touches the
    // container.
    m_alive.end();
    // The router belongs to its provider: it outlives this frame.
    if (m_router) {
        // Left under m_column, the router would be deleted with it as a Qt child while its
        // provider still holds it.
        m_router->hide();
        m_router->setParent(nullptr);
    }
}

// The factor moves in steps, so dragging the window's edge changes the text scale only when the
// width crosses 760 or 1500.
double VeralloApp::widthFactor(int width) {
    if (width >= 1500)
        return 1.3;
    if (width >= 760)
        return 1.15;
    return 1.0;
}

void VeralloApp::setPlatformDarkForTesting(std::optional<bool> dark) {
    platformDarkOverride() = dark;
}

double VeralloApp::platformTextScale() {
    return platformTextScaleNow();
}

void VeralloApp::setPlatformTextScaleForTesting(std::optional<double> scale) {
    platformTextScaleOverride() = scale;
}

// m_state begins as active, so the first activation after the start is not taken for a return. The
// new state is stored before the early exit, since the live timer reads it.
void VeralloApp::setApplicationState(Qt::ApplicationState state) {
    const Qt::ApplicationState previous = m_state;
    m_state = state;
    if (state == previous)
        return;
    if (state != Qt::ApplicationActive) {
        // Only leaving the active state sends the counts: going from active to inactive and then
        // to hidden sends them once, not twice.
        if (previous == Qt::ApplicationActive)
            fireAndForget(flushCounters(), lcNetwork(), "sending usage counts");
        return;
    }
    for (const auto& resumed : hooks().resumed)
        resumed(m_container);
    refreshLive();
    // Two layers of optional: the outer is empty while no value is known, the inner when the user
    // has no membership. Both must be filled before businessId is read.
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    if (membership && *membership && m_sync.run)
        m_sync.run((*membership)->businessId(), true);
}

void VeralloApp::refreshLive() {
    for (const auto& refresh : hooks().refreshLive)
        refresh(m_container);
}

void VeralloApp::openPushRoute(const QString& route) {
    // This one path is led to the support page; the whole route is replaced, so anything that
    // followed the path is dropped. Other routes pass unchanged.
    QString target = route;
    if (Location::parse(route).path() == QStringLiteral("/mas/configuracion"))
        target = QStringLiteral("/mas/ajustes/soporte");
    QPointer<Router> router = m_router;
    // The push waits for the next turn of the event loop, after the caller has finished. The timer
    // is dropped if this window goes first, and the router is checked separately because its life
    // is not tied to the window's.
    QTimer::singleShot(0, this, [router, target] {
        if (router)
            SharedFuture<std::optional<QVariant>>::start(router->push(target));
    });
}

void VeralloApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column is placed first, then rebuild checks whether the new width falls in another step
    // of widthFactor.
    arrange();
    rebuild();
}

void VeralloApp::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The desktop's theme is no provider value, so the watcher cannot see it change and is asked
    // for an update here; rebuild then reads the platform's setting again.
    if (event->type() == QEvent::ThemeChange)
        m_watch.scheduleUpdate();
}

void VeralloApp::arrange() {
    if (width() <= kMaxColumnWidth) {
        m_column->setGeometry(rect());
        return;
    }
    // The column stays centred at its greatest width: a window 3000 wide gives x = 300 and a
    // column of 2400.
    m_column->setGeometry((width() - kMaxColumnWidth) / 2, 0, kMaxColumnWidth, height());
}

void VeralloApp::rebuild() {
    // Both the mode and the aids are read through m_watch, which ties later changes of them to
    // this method. Aids that are not known yet count as the defaults, so the first look does not
    // wait for them.
    const ThemeMode mode = m_watch.watch(themeModeProvider);
    const A11y a11y = hooks().readingAids ? hooks().readingAids(m_watch).value_or(A11y{}) : A11y{};
    m_dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && platformIsDark());
    m_highContrast = a11y.highContrast;
    // The three scales multiply: a platform scale of 1.5, an aid of 1.2 and a width of 1000 give
    // 1.5 × 1.2 × 1.15 = 2.07.
    m_textScale = platformTextScale() * a11y.textScale * widthFactor(width());
    const Look look{m_dark, m_highContrast, m_textScale};
    // Most resizes end here, as restyling the whole application is needed only when one of the
    // three values differs. On the first call m_appliedLook is empty, which equals no look, so the
    // theme is applied.
    if (m_appliedLook == look)
        return;
    m_appliedLook = look;
    // The text styles of the theme are sized for the scale: it is set first.
    setTextScale(m_textScale);
    applyTheme(buildTheme(m_dark ? Brightness::Dark : Brightness::Light, m_highContrast));
    // Taken after applyTheme, so the background colour is that of the theme now in force.
    QPalette fill = palette();
    fill.setColor(QPalette::Window, AppColors::background());
    setPalette(fill);
    setAutoFillBackground(true);
}

void VeralloApp::onUserChanged(const std::optional<QString>& previous, const std::optional<QString>& next) {
    // Only a sign-out clears the invitation. Going from one user straight to another, or signing
    // in, leaves it; the caches below are cleared in all three cases.
    if (previous && !next)
        fireAndForget(writeEmptyInvite(m_container.read(databaseProvider)), lcDatabase(),
                      "clearing the invitation");
    if (previous == next)
        return;
    fireAndForget(clearUserCaches(), lcDatabase(), "clearing the user's caches");
    for (const auto& changed : hooks().userChanged)
        changed(m_container);
}

void VeralloApp::onMembershipChanged() {
    // Called for every new state of the membership, also while it loads or after it failed; those
    // carry no value and end here.
    const auto membership = m_container.read(membershipProvider).valueOrNull();
    if (!membership || !*membership)
        return;
    // Runs again at each later membership value, so a change of business reaches the sync; the
    // first-run steps guard themselves with m_firstRunShown.
    if (m_sync.start)
        m_sync.start((*membership)->businessId());
    fireAndForget(showTutorialOnce(), lcApp(), "showing the tutorial");
}

QCoro::Task<> VeralloApp::settleSession() {
    // Taken before the first wait, while this is certain to exist. The container is kept as a
    // local pointer so the code after a wait need not go through this.
    const auto alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    try {
        std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
        BackendClient* backend = container->read(backendProvider);
        // Only a stored "0" ends the session. A user who never made the choice has no value, which
        // is unequal to "0", and stays signed in.
        const std::optional<QString> remember = co_await db->getValue(kv::rememberSession.name());
        if (remember == QStringLiteral("0") && backend->auth().currentSession())
            co_await backend->auth().signOut();
    } catch (...) {
        // The session stays; the sign-out keeps its own failures.
        qCWarning(lcAuth).noquote() << "the choice not to stay signed in was not applied:"
                                    << errorLogText(std::current_exception());
    }
    // Reached after a failure too: this gives back the constructor's hold, without which the
    // loading page would stay for good.
    if (!alive.expired())
        container->notifier(routeHoldProvider).release();
}

QCoro::Task<> VeralloApp::clearUserCaches() {
    const auto alive = m_alive.watch();
    ProviderContainer* container = &m_container;
    // Taken before the first wait, so the next user's screens do not open while the old copies are
    // being deleted. It is given back below whether or not the deletion worked.
    container->notifier(routeHoldProvider).hold();
    try {
        std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
        co_await db->clearCaches();
    } catch (...) {
        // The next user never reads another's copies: each copy's key names its business.
        qCWarning(lcDatabase).noquote() << "caches not cleared:" << errorLogText(std::current_exception());
    }
    if (!alive.expired())
        container->notifier(routeHoldProvider).release();
}

QCoro::Task<> VeralloApp::showTutorialOnce() {
    if (m_firstRunShown)
        co_return;
    // Set before the first wait: a second membership value arriving meanwhile must not start the
    // steps again.
    m_firstRunShown = true;
    const auto alive = m_alive.watch();
    const auto mounted = [alive] { return !alive.expired(); };
    ProviderContainer* container = &m_container;
    QPointer<Router> router = m_router;

    // The steps run in order: location page, tour route, setup page, guided tour. The first two
    // pushes are awaited, so what follows starts only once they complete.
    const bool missing = co_await locationMissing();
    if (missing && mounted() && router)
        co_await router->push(QStringLiteral("/ubicacion-obligatoria"));
    if (!mounted())
        co_return;
    // The hooks are the process's: they outlive this root.
    const AppHooks& steps = hooks();
    std::shared_ptr<AppDatabase> db = container->read(databaseProvider);
    std::optional<QString> userId = container->read(currentUserIdProvider);
    bool tutorialDone = false;
    try {
        // The mark counts by being there, whatever it holds. Without a user or a key function the
        // tutorial is taken as not done.
        if (userId && steps.tutorialKey)
            tutorialDone = (co_await db->getValue(steps.tutorialKey(*userId))).has_value();
    } catch (...) {
        // Unknown counts as not done: the tutorial shows once more.
        qCWarning(lcDatabase).noquote()
            << "tutorial state unreadable:" << errorLogText(std::current_exception());
    }
    if (!mounted())
        co_return;
    if (steps.tourRoute) {
        const std::optional<QString> tour = co_await steps.tourRoute(*container);
        if (tour && mounted() && router)
            co_await router->push(*tour);
        if (!mounted())
            co_return;
    }
    // Read again because the pages above can stay open for long, and the user may have signed out
    // or changed in that time.
    userId = container->read(currentUserIdProvider);
    if (userId && steps.setupKey) {
        std::optional<QString> setup;
        // setup is empty both when no mark exists and when the reading failed; this flag tells the
        // two apart, and only the first opens the setup.
        bool known = true;
        try {
            setup = co_await db->getValue(steps.setupKey(*userId));
        } catch (...) {
            // Unknown is not "never asked": the setup waits for a store that reads.
            qCWarning(lcDatabase).noquote()
                << "the setup mark could not be read:" << errorLogText(std::current_exception());
            known = false;
        }
        // Not awaited, unlike the earlier pushes, so startTour is called without waiting for the
        // setup page to close.
        if (known && !setup && mounted() && router)
            SharedFuture<std::optional<QVariant>>::start(
                router->push(QStringLiteral("/configuracion-inicial")));
    }
    if (mounted() && steps.startTour)
        fireAndForget(steps.startTour(*container, tutorialDone), lcApp(), "starting the tour");
}

// Answers true only when the server has shown a gap; each doubt gives false, so no one is sent to
// the location page on a failed call.
QCoro::Task<bool> VeralloApp::locationMissing() {
    ProviderContainer* container = &m_container;
    try {
        const std::optional<Membership> membership = co_await container->readFuture(membershipProvider);
        // Members who are not administrators are never asked, and no request is made for them.
        if (!membership || !membership->isAdmin())
            co_return false;
        BackendClient* backend = container->read(backendProvider);
        const Json answer = co_await backend
                                ->rpc(QStringLiteral("business_location"),
                                      Json{{"p_business", sstr(membership->businessId())}})
                                .timeout(kLocationLimit);
        if (!answer.is_object())
            co_return false;
        // A name that is left out and one that is null both count as absent. A province with a
        // null municipality gives true, so one gap is enough to ask; an empty text would count as
        // present.
        const auto absent = [&answer](const char* name) {
            return !answer.contains(name) || answer[name].is_null();
        };
        co_return absent("province") || absent("municipality");
    } catch (...) {
        // Unknown counts as set: the location is asked for at the next start.
        qCInfo(lcNetwork).noquote() << "the shop's location was not checked:"
                                    << errorLogText(std::current_exception());
        co_return false;
    }
}

} // namespace verallo
