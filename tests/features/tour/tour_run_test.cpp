/*
 * Runs the guided tour over the real router and checks what its overlay shows, how it moves and
 * where it leaves the user. A tour is a list of steps, each naming a control by id and a route to
 * show it on; a step whose control is not on screen is passed over. start() begins a tour without
 * waiting, nextShown() moves the clock until the next card is up, and a button press sets off the
 * next move. Finished or skipped, the tour leaves the user on the home tab, so several tests begin
 * on another one.
 */
#include "tour_fixture.h"

#include "app/router/placeholder_page.h"
#include "features/help/ui/help_row.h"
#include "features/help/ui/help_screen.h"

#include <QTest>

using namespace verallo;
using namespace verallo::test;

namespace {

// A step for an id that no widget carries; the route says where the tour would look for it.
TourStep missing(const char* id, const char* route = "/inicio") {
    return TourStep{QString::fromLatin1(id), 2200, QString::fromLatin1(route), QStringLiteral("Nada"),
                    QStringLiteral("No está en pantalla.")};
}

// An id that is not in tourSteps() becomes a missing step and is passed over without an error, so
// a mistyped id shows up as a step that does not appear.
TourStep stepOf(const char* id) {
    for (const TourStep& each : tourSteps())
        if (each.id == QLatin1String(id))
            return each;
    return missing(id);
}

QList<TourStep> stepsOf(std::initializer_list<const char*> ids) {
    QList<TourStep> steps;
    for (const char* id : ids)
        steps << stepOf(id);
    return steps;
}

// The rectangle of the widget marked `id`, in its window's coordinates.
QRect targetRect(const QString& id) {
    QWidget* target = TourTarget::target(id);
    // The overlay covers the window, so its rectangles can be compared with this one only if the
    // position is taken from the window and not from the parent. An id without a widget gives an
    // empty rectangle.
    return target ? QRect(target->mapTo(target->window(), QPoint()), target->size()) : QRect();
}

class TourRunTest : public TourTest {};

TEST_F(TourRunTest, ShowsEveryStepWhoseControlIsThereAroundItAndEndsAtHomeWithItsPagesClosed) {
    // Starting on the products tab makes the arrival at /inicio a move of the tour's own.
    openAt("admin", {1280, 800}, QStringLiteral("/productos"));
    start(tourSteps());
    QStringList shown;
    QString step = nextShown();
    while (!step.isEmpty()) {
        shown << step;
        TourOverlay* now = overlay();
        EXPECT_EQ(now->targetRect(), targetRect(step)) << step.toStdString();
        // The hole is the target grown by 6 pixels on each side: a control of 100 by 40 gets a
        // hole of 112 by 52.
        EXPECT_EQ(now->holeRect(), targetRect(step).adjusted(-6, -6, 6, 6)) << step.toStdString();
        EXPECT_FALSE(now->card()->geometry().intersects(now->holeRect())) << step.toStdString();
        // A step is numbered by its place in the whole list, so the counter jumps over what is
        // passed over: 11 cards are shown here, but the total stays 13.
        EXPECT_EQ(now->card()->counterText(),
                  QString::number(now->currentIndex() + 1) + QStringLiteral(" de 13"));
        EXPECT_EQ(now->card()->titleText(), now->steps()[now->currentIndex()].title);
        pressNext();
        // Passing the step just left makes nextShown wait for a change; without it the card still
        // up could be counted twice.
        step = nextShown(step);
    }
    // The dashboard tiles are not on screen in this build: their steps are passed over.
    EXPECT_EQ(shown, QStringList({"nav.0", "nav.1", "sale.scan", "nav.2", "prod.add", "nav.3", "nav.atajos",
                                  "nav.4", "more.catalogo", "more.setup", "help.whatsapp"}));
    // An empty step can also mean that nextShown ran out of its 10 s, so the end of the tour is
    // asked for on its own.
    ASSERT_TRUE(ended());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    EXPECT_FALSE(router().canPop());
    EXPECT_EQ(overlay(), nullptr);
    // The pages the tour pushed on the hub's tab are gone too.
    router().go(QStringLiteral("/mas"));
    EXPECT_FALSE(router().canPop());
}

struct EndingCase {
    const char* name;
    bool escape;
};

class TourEndingTest : public TourTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(TourEndingTest, EndsTheTourOnTheHomeTab) {
    openAt("admin", {1280, 800}, QStringLiteral("/productos"));
    start(tourSteps());
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    pressNext();
    ASSERT_EQ(nextShown(QStringLiteral("nav.0")), QStringLiteral("nav.1"));
    // Both ways out are tried from the sale tab, where the tour itself has led, so each has to
    // change the page to reach home.
    ASSERT_EQ(router().currentLocation(), QStringLiteral("/venta"));
    // Escape goes to whichever widget has the focus, so this way out also depends on the card
    // having taken it.
    if (GetParam().escape)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    else
        tap(overlay()->card()->skipButton());
    ASSERT_TRUE(ended());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    EXPECT_EQ(overlay(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, TourEndingTest,
                         ::testing::Values(EndingCase{"Esc", true}, EndingCase{"Saltar", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TourRunTest, BackOnTheSecondStepWithTheFirstMissingKeepsTheSecondShown) {
    openAt("admin", {1280, 800});
    start({missing("nope"), stepOf("nav.0"), stepOf("nav.1")});
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    // The index is 1 because the missing step keeps its place in the list. That is also why the
    // back button is there although nothing before this step can be shown.
    EXPECT_EQ(overlay()->currentIndex(), 1);
    EXPECT_TRUE(overlay()->card()->backButton()->isVisible());
    tap(overlay()->card()->backButton());
    EXPECT_TRUE(overlay()->isBusy());
    // The same step is up before and after the search, so nextShown("nav.0") would see no change
    // and run its 10 s out; the end of the busy time is what tells that the search is over.
    ASSERT_TRUE(runClock(5s, [&] { return !overlay()->isBusy(); }));
    EXPECT_EQ(shownStep(), QStringLiteral("nav.0"));
    EXPECT_TRUE(tourIsRunning());
}

TEST_F(TourRunTest, NextWithEveryLaterControlMissingEndsAtHome) {
    openAt("admin", {1280, 800}, QStringLiteral("/productos"));
    start({stepOf("nav.2"), missing("nope"), missing("nada", "/mas/ayuda")});
    ASSERT_EQ(nextShown(), QStringLiteral("nav.2"));
    // nav.2 has index 0 in this list, so there is no step to go back to.
    EXPECT_FALSE(overlay()->card()->backButton()->isVisible());
    pressNext();
    // Two steps are left but neither has a control, so a single press ends the tour instead of
    // leaving an empty card up.
    ASSERT_TRUE(ended());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    EXPECT_FALSE(router().canPop());
}

TEST_F(TourRunTest, WithNoControlOnScreenItEndsAtOnceAtHome) {
    openAt("seller", {1280, 800}, QStringLiteral("/productos"));
    // A seller has no "Agregar producto" and no catalogue row.
    start(stepsOf({"prod.add", "more.catalogo"}));
    // No card comes up, so nothing is pressed: the tour has to end by itself within the clock time
    // that ended() allows.
    ASSERT_TRUE(ended());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    EXPECT_FALSE(router().canPop());
}

TEST_F(TourRunTest, ANarrowWindowPassesOverTheShortcutsButton) {
    openAt("admin", {420, 800});
    start(stepsOf({"nav.0", "nav.atajos", "nav.1"}));
    // walkThrough presses the next button once for each card, so one press on nav.0 must lead past
    // the missing button to nav.1.
    EXPECT_EQ(walkThrough(), QStringList({"nav.0", "nav.1"}));
    EXPECT_TRUE(ended());
}

TEST_F(TourRunTest, TheCardSitsBelowATargetInTheUpperHalfAndAboveOneInTheLowerHalf) {
    // The side bar's first item is near the top of a wide window; the bottom bar's near the foot of a narrow
    // one.
    openAt("admin", {1280, 800});
    start(stepsOf({"nav.0"}));
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    TourOverlay* wide = overlay();
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a hole with top 20 and
    // height 50 has its bottom at 69, and the gap starts at 70.
    EXPECT_EQ(wide->card()->geometry().top(), wide->holeRect().bottom() + 1 + TourOverlay::kCardGap);
    EXPECT_LE(wide->card()->width(), TourCard::kMaxWidth);
    // One pixel is allowed because both the centre and the halved width are rounded to whole
    // numbers.
    EXPECT_LE(std::abs(wide->card()->geometry().center().x() - wide->width() / 2), 1);
    tap(wide->card()->skipButton());
    // The first tour must be over before the next start, since a tour started while another runs
    // ends at once and would leave the old overlay up.
    ASSERT_TRUE(ended());

    router().resize(420, 800);
    settle();
    start(stepsOf({"nav.1"}));
    ASSERT_EQ(nextShown(), QStringLiteral("nav.1"));
    TourOverlay* narrow = overlay();
    // The same rule seen from the other side: the row after the card's last one is where the gap
    // above the hole begins.
    EXPECT_EQ(narrow->card()->geometry().bottom() + 1, narrow->holeRect().top() - TourOverlay::kCardGap);
    EXPECT_EQ(narrow->card()->width(), 420 - 2 * TourOverlay::kCardInset);
    // The smaller value is the bound, so a card whose text needs less than kCardMinHeight is not
    // required to be padded up to it.
    EXPECT_GE(narrow->card()->height(),
              std::min(TourOverlay::kCardMinHeight, narrow->card()->heightFor(380)));
}

TEST_F(TourRunTest, StartedFromTheHelpScreenItShowsHomeFirstAndTheHelpIsGoneAtTheEnd) {
    openAt("admin", {1280, 800}, QStringLiteral("/mas"));
    openLocation(*container, QStringLiteral("/mas/ayuda"));
    ASSERT_TRUE(waitFor([&] { return qobject_cast<HelpScreen*>(router().currentScreen()) != nullptr; }));
    auto* help = qobject_cast<HelpScreen*>(router().currentScreen());
    settle();
    ASSERT_FALSE(help->startRows().isEmpty());
    HelpRow* again = help->startRows().first();
    ASSERT_EQ(again->title(), QStringLiteral("Ver el tour otra vez"));
    // The row starts the tour itself, without start(), so `started` stays false and ended() looks
    // at tourIsRunning() alone.
    tap(again);
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    EXPECT_EQ(overlay()->steps().size(), 13);
    const QStringList shown = walkThrough();
    EXPECT_EQ(shown.last(), QStringLiteral("help.whatsapp"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/inicio"));
    // A closed page may still wait for its deferred delete; delivering those events first keeps it
    // from being counted as left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(router().findChildren<HelpScreen*>().isEmpty());
}

TEST_F(TourRunTest, ASecondStartWhileOneRunsEndsAtOnce) {
    openAt("admin", {1280, 800});
    start(stepsOf({"nav.0", "nav.1"}));
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    const auto second = SharedFuture<void>::start(startTour(*container, tourSteps()));
    // Nothing moves the clock between the start and this check, so the second tour must finish
    // without a pause. The first keeps its own two steps, not the 13 of tourSteps().
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(router().findChildren<TourOverlay*>().size(), 1);
    EXPECT_EQ(overlay()->steps().size(), 2);
}

TEST_F(TourRunTest, TheCardTakesTheKeysAndTheControlsBehindItTakeNoClick) {
    openAt("admin", {1280, 800});
    start(stepsOf({"nav.0", "nav.1", "nav.2"}));
    ASSERT_EQ(nextShown(), QStringLiteral("nav.0"));
    // The keys are tried on the second of three steps because its card has all three buttons; on
    // the first step the back button is hidden.
    pressNext();
    ASSERT_EQ(nextShown(QStringLiteral("nav.0")), QStringLiteral("nav.1"));
    TourCard* card = overlay()->card();
    EXPECT_EQ(QApplication::focusWidget(), card->nextButton());
    // Tab goes round the card's buttons, in the order they are drawn.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->skipButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->backButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->nextButton());
    // Backwards from the next button comes the back button, so the round of skip, back and next
    // works both ways without leaving the card.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), card->backButton());
    for (QWidget* button :
         {static_cast<QWidget*>(card->skipButton()), static_cast<QWidget*>(card->backButton()),
          static_cast<QWidget*>(card->nextButton())})
        EXPECT_FALSE(button->accessibleName().isEmpty());
    // The spoken label joins the step's number, its title and its text, so one reading tells what
    // the card shows.
    EXPECT_EQ(card->accessibleNodeLabel(),
              QStringLiteral(
                  "Paso 2 de 3. Vender. Elige los productos y cobra. Desde esta pestaña vendes siempre."));

    // A click on the control in the hole (the third item of the side bar) does nothing.
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, targetRect(QStringLiteral("nav.2")).center());
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/venta"));
    EXPECT_EQ(shownStep(), QStringLiteral("nav.1"));

    // Enter presses the focused button.
    card->nextButton()->setFocus();
    QTest::keyClick(card->nextButton(), Qt::Key_Return);
    EXPECT_EQ(nextShown(QStringLiteral("nav.1")), QStringLiteral("nav.2"));
    // The card is the same object from step to step, so the pointer taken on nav.1 still serves
    // here. On the last step the next button changes its label, as pressing it now ends the tour.
    EXPECT_EQ(card->nextButton()->spec().label, QStringLiteral("Listo"));
}

} // namespace
