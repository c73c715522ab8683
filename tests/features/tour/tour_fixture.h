#pragma once

#include "app/router/open_location.h"
#include "app/ui/key_button.h"
#include "app/ui/tour_target.h"
#include "features/more/ui/hub_fixture.h"
#include "features/products/data/products_providers.h"
#include "features/tour/ui/tour_overlay.h"
#include "features/tour/ui/tour_run.h"
#include "support/recording_share_targets.h"
#include "support/sample_products.h"
#include "support/settle.h"

#include <QApplication>
#include <QPushButton>

namespace verallo::test {

using namespace std::chrono_literals;

// The real route table and shell over the test backend, for the user signed in as a member of one business
// with a product in its list, on the fake clock: the tour's pauses pass only when the test moves the clock.
// Copied texts and opened links are recorded.
class TourTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        const QString path = databasePath();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            backendProvider.overrideWithValue(client.get()),
            databaseProvider.overrideWith([path](Ref& ref) { return openAppDatabase(ref, path); }),
            productsProvider.overrideWithValue(
                AsyncValue<QList<Product>>::data(makeProducts({SampleProduct{.name = QStringLiteral("Café")}}))),
            textShareTargetsProvider.overrideWithValue(std::static_pointer_cast<TextShareTargets>(shared)),
        });
    }

    void TearDown() override {
        // A tour still running ends with its overlay.
        if (container && container->contains(routerProvider))
            delete overlay();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        HubTest::TearDown();
    }

    // Joins as `role`, shows the router at `size` and opens `at`.
    void openAt(const char* role, QSize size, const QString& at = QStringLiteral("/inicio")) {
        joinAs(role);
        Router& shown = router();
        shown.resize(size);
        shown.show();
        ASSERT_TRUE(waitFor([&] { return container->read(membershipProvider).hasValue(); }));
        shown.go(at);
        ASSERT_TRUE(waitFor([&] { return router().currentLocation() == at; }))
            << router().currentLocation().toStdString();
        settle();
    }

    // Moves the fake clock on in small steps, letting the event loop and the database answer between them,
    // until `done` holds or `limit` of clock time passed.
    bool runClock(std::chrono::milliseconds limit, const std::function<bool()>& done,
                  std::chrono::milliseconds tick = kTick) {
        for (std::chrono::milliseconds passed{0}; passed <= limit; passed += tick) {
            container->flush();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // What the tour asked of the database answers before the clock moves on: its reads and writes
            // take real time, its pauses only clock time.
            test::settle(db(), {.container = container.get(), .rounds = 1});
            if (done())
                return true;
            clock.advance(tick);
        }
        return done();
    }

    TourOverlay* overlay() const { return router().findChild<TourOverlay*>(); }

    // The id of the step the overlay shows; empty while none is.
    QString shownStep() const {
        TourOverlay* shown = overlay();
        if (!shown || shown->isBusy() || shown->currentIndex() < 0)
            return {};
        return shown->steps()[shown->currentIndex()].id;
    }

    // Waits until a step other than `before` is shown or the tour has ended; the step shown then.
    QString nextShown(const QString& before = {}) {
        runClock(10s, [&] {
            const QString now = shownStep();
            return !tourIsRunning() || (!now.isEmpty() && now != before);
        });
        return shownStep();
    }

    // Starts the tour with `steps` without waiting for it.
    void start(QList<TourStep> steps) {
        tour = SharedFuture<void>::start(startTour(*container, std::move(steps)));
        started = true;
    }

    // Whether the tour ends (the one start() began, or any other) within a few seconds of the clock.
    bool ended() {
        return runClock(5s, [&] { return (!started || tour.isReady()) && !tourIsRunning(); });
    }

    // Presses "Siguiente" (or "Listo") on the card.
    void pressNext() { tap(overlay()->card()->nextButton()); }

    // The steps shown from the first to the end, pressing "Siguiente" on each.
    QStringList walkThrough() {
        QStringList shown;
        QString step = nextShown();
        while (!step.isEmpty()) {
            shown << step;
            pressNext();
            step = nextShown(step);
        }
        return shown;
    }

    static constexpr std::chrono::milliseconds kTick{20};
    std::shared_ptr<RecordingShareTargets> shared = std::make_shared<RecordingShareTargets>();
    SharedFuture<void> tour;
    bool started = false;
};

} // namespace verallo::test
