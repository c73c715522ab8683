#include "features/tour/ui/tour_run.h"

#include "app/router/app_routes.h"
#include "app/router/location.h"
#include "app/router/router.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/tour_target.h"
#include "core/async/shared_future.h"
#include "core/database/app_database.h"
#include "core/logging/log.h"
#include "core/providers.h"
#include "core/time/clock.h"
#include "features/tour/ui/tour_overlay.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QVariantAnimation>

#include <memory>

namespace verallo {

namespace {

using namespace std::chrono_literals;

constexpr Millis kIdleCheck = 1s;
constexpr int kIdleChecks = 120;
constexpr int kIdleInARow = 3;
constexpr Millis kAfterMove{450};
constexpr int kFindTries = 12;
constexpr Millis kFindPause{120};
constexpr Millis kSettle{60};
constexpr int kScrollMs = 250;
constexpr qreal kScrollAlignment = 0.3;

const QString kHome = QStringLiteral("/inicio");

bool running = false;

// A pause on the application clock that ends early, with false, when `anchor` goes: nothing waits on a
// router or a window that is no longer there.
class Pause : public QObject {
public:
    Pause(QObject* anchor, Millis delay) : QObject(anchor) {
        Promise<bool> done = m_done;
        m_timer = appClock().singleShot(delay, [this, done]() mutable {
            deleteLater();
            done.complete(true);
        });
    }
    ~Pause() override { m_done.complete(false); }

    SharedFuture<bool> future() const { return m_done.future(); }

private:
    Promise<bool> m_done;
    CancelHandle m_timer;
};

SharedFuture<bool> pauseOn(QObject* anchor, Millis delay) {
    if (!anchor) {
        Promise<bool> gone;
        gone.complete(false);
        return gone.future();
    }
    return (new Pause(anchor, delay))->future();
}

QString pathOf(const Router& router) {
    const QString location = router.currentLocation();
    return location.isEmpty() ? QString() : Location::parse(location).path();
}

// A tab root shown with no page above it.
bool restsOnTabRoot(const Router& router) {
    return !router.canPop() && isTourTabRoot(pathOf(router));
}

// Shown, laid out with a size and inside `window`.
bool placedIn(const QWidget* target, const QWidget* window) {
    return target && window && target->isVisible() && target->window() == window && target->width() > 0 &&
           target->height() > 0;
}

// Scrolls every scrolling area around `target` so that it comes into view at 0.3 of the area's height;
// gives how long the scrolling takes.
int scrollIntoView(QWidget* target) {
    int longest = 0;
    int shift = 0;
    for (QWidget* each = target->parentWidget(); each; each = each->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(each);
        if (!area || !area->viewport()->isAncestorOf(target))
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        const int top = target->mapTo(area->viewport(), QPoint()).y() - shift;
        const int room = area->viewport()->height() - target->height();
        const int wanted =
            std::clamp(bar->value() + top - int(kScrollAlignment * room), bar->minimum(), bar->maximum());
        if (wanted == bar->value())
            continue;
        shift += wanted - bar->value();
        const int duration = motionDur(kScrollMs);
        if (duration <= 0) {
            bar->setValue(wanted);
            continue;
        }
        auto* animation = new QVariantAnimation(bar);
        animation->setStartValue(bar->value());
        animation->setEndValue(wanted);
        animation->setDuration(duration);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(animation, &QVariantAnimation::valueChanged, bar,
                         [bar](const QVariant& value) { bar->setValue(value.toInt()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        longest = std::max(longest, duration);
    }
    return longest;
}

// One tour over the router: where it stands, how many pages it pushed, and its end.
class TourRun : public std::enable_shared_from_this<TourRun> {
public:
    explicit TourRun(Router* router) : m_router(router), m_path(pathOf(*router)) {}

    void setOverlay(TourOverlay* overlay) { m_overlay = overlay; }
    SharedFuture<void> done() const { return m_done.future(); }
    Promise<void> donePromise() const { return m_done; }

    // The rectangle of the step's control in window coordinates once its place is open, or nothing.
    QCoro::Task<std::optional<QRect>> resolve(TourStep step) {
        const std::shared_ptr<TourRun> self = shared_from_this();
        try {
            if (!co_await self->goTo(step.route))
                co_return std::nullopt;
            for (int attempt = 0; attempt < kFindTries; ++attempt) {
                if (self->m_done.isSettled() || !self->m_router)
                    co_return std::nullopt;
                QWidget* window = self->m_router->window();
                QPointer<QWidget> target = TourTarget::target(step.id);
                if (placedIn(target, window)) {
                    const int scrolling = scrollIntoView(target);
                    if (!co_await self->pause(Millis(scrolling) + kSettle))
                        co_return std::nullopt;
                    if (self->m_router && placedIn(target, self->m_router->window()) &&
                        TourTarget::targets(step.id).contains(target.data()))
                        co_return QRect(target->mapTo(target->window(), QPoint()), target->size());
                }
                if (!co_await self->pause(kFindPause))
                    co_return std::nullopt;
            }
        } catch (...) {
            qCWarning(lcApp).noquote()
                << "A tour step could not be found:" << errorLogText(std::current_exception());
        }
        co_return std::nullopt;
    }

    // Ends the tour once: the overlay goes, the pages the tour pushed close and home is shown.
    void finish() {
        if (m_done.isSettled())
            return;
        if (m_overlay) {
            m_overlay->hide();
            m_overlay->deleteLater();
        }
        if (m_router) {
            popPushed();
            if (m_path != kHome)
                m_router->go(kHome);
            m_path = kHome;
        }
        m_done.complete();
    }

private:
    SharedFuture<bool> pause(Millis delay) const { return pauseOn(m_router.data(), delay); }

    // Opens `route` unless the tour stands there: a tab root replaces the location (after the pages the tour
    // pushed close), anything else is pushed. False when the router is gone.
    QCoro::Task<bool> goTo(QString route) {
        if (!m_router)
            co_return false;
        if (route == m_path)
            co_return true;
        if (isTourTabRoot(route)) {
            popPushed();
            m_router->go(route);
        } else {
            SharedFuture<std::optional<QVariant>>::start(m_router->push(route));
            ++m_pushed;
        }
        m_path = route;
        co_return co_await pause(kAfterMove);
    }

    void popPushed() {
        for (; m_pushed > 0; --m_pushed)
            if (m_router && m_router->canPop())
                m_router->pop();
    }

    QPointer<Router> m_router;
    QString m_path;
    int m_pushed = 0;
    QPointer<TourOverlay> m_overlay;
    Promise<void> m_done;
};

QCoro::Task<> runTour(QPointer<Router> router, QList<TourStep> steps) {
    if (running || steps.isEmpty() || !router || !router->window())
        co_return;
    running = true;
    auto run = std::make_shared<TourRun>(router);
    auto* overlay = new TourOverlay(
        router->window(), steps, [run](const TourStep& step) { return run->resolve(step); },
        [run] { run->finish(); });
    run->setOverlay(overlay);
    // A window closed under the tour ends it too.
    QObject::connect(overlay, &QObject::destroyed,
                     [done = run->donePromise()]() mutable { done.complete(); });
    overlay->start();
    co_await run->done();
    running = false;
}

} // namespace

QCoro::Task<> startTour(ProviderContainer& container, QList<TourStep> steps) {
    QPointer<Router> router = container.read(routerProvider);
    co_await runTour(router, std::move(steps));
}

QCoro::Task<> maybeStartTour(ProviderContainer& container, bool existingUser) {
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    if (!userId)
        co_return;
    QPointer<Router> router = container.read(routerProvider);
    if (!router)
        co_return;
    ProviderContainer* scope = &container;
    const std::shared_ptr<AppDatabase> db = container.read(databaseProvider);
    const std::optional<QString> stored = co_await db->getValue(tourSeenKey(*userId));
    const QList<TourStep> steps = stepsToShow(seenOrDefault(stored, existingUser));
    if (steps.isEmpty())
        co_return;
    int idle = 0;
    for (int check = 0; check < kIdleChecks && idle < kIdleInARow; ++check) {
        if (!co_await pauseOn(router.data(), kIdleCheck))
            co_return;
        idle = restsOnTabRoot(*router) ? idle + 1 : 0;
    }
    if (idle < kIdleInARow)
        co_return;
    // The router lives in the container: while it stands, so does the container.
    if (scope->read(currentUserIdProvider) != userId)
        co_return;
    co_await db->setValue(tourSeenKey(*userId), QString::number(tourVersion()));
    if (!router)
        co_return;
    co_await runTour(router, steps);
}

bool tourIsRunning() {
    return running;
}

} // namespace verallo
