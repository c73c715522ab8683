/*
 * Tests the celebration laid over a window: an overlay with a check mark and, depending on its
 * level, confetti, a banner and a feedback cue. celebrate() builds and starts it; its parts then
 * run on the clock, which the fixture replaces with a fake one, so advancing that clock moves the
 * animations and ends the overlay without waiting. The curves for opacity, scale and confetti are
 * also checked directly through static functions. The cue counters are process-wide, so the
 * fixture clears them before and after a test.
 */
#include "app/ui/celebrations.h"

#include "app/ui/reduced_motion.h"
#include "core/feedback/feedback.h"
#include "core/time/clock.h"

#include "support/event_loop.h"

#include <QAccessible>
#include <QPushButton>

#include <gtest/gtest.h>

#include <numbers>
#include <set>

using namespace verallo;

namespace {

class CelebrationTest : public ::testing::Test {
protected:
    CelebrationTest() : m_scoped(m_clock), m_motion(false) {
        Feedback::resetCounts();
        m_window.resize(480, 640);
        m_window.show();
    }
    ~CelebrationTest() override { Feedback::resetCounts(); }

    // The order of these members matters. m_clock comes first because m_scoped is built from it,
    // and the window comes last so that it, with the overlays that are its children, is destroyed
    // while the fake clock is still in place.
    FakeClock m_clock;
    ScopedClock m_scoped;
    ScopedReduceMotion m_motion;
    QWidget m_window;
};

// What one level should do. success and milestone are the numbers of cues played, and pieces is 0
// both for empty confetti and for none.
struct LevelCase {
    CelebrationLevel level;
    int lifeMs;
    int success;
    int milestone;
    size_t pieces;
    bool banner;
};

} // namespace

TEST_F(CelebrationTest, EachLevelPlaysItsCueShowsItsPartsAndFadesOverTheLastFifthOfItsLife) {
    const LevelCase cases[] = {
        {CelebrationLevel::Small, 1000, 0, 0, 0, false},
        {CelebrationLevel::Medium, 1500, 1, 0, 18, false},
        {CelebrationLevel::Big, 2600, 0, 1, 24, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        Feedback::resetCounts();
        // A QPointer turns null when its object is deleted, so the end of the loop can check the
        // deletion without touching freed memory.
        QPointer<Celebration> overlay = celebrate(&m_window, c.level, QStringLiteral("¡Venta N.º 12!"));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(Feedback::count(Feedback::Cue::Success), c.success);
        EXPECT_EQ(Feedback::count(Feedback::Cue::Milestone), c.milestone);
        EXPECT_EQ(overlay->geometry(), m_window.rect());
        EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(overlay->confetti() ? overlay->confetti()->pieces().size() : 0u, c.pieces);
        EXPECT_EQ(overlay->banner() != nullptr, c.banner);
        EXPECT_EQ(overlay->life()->duration(), c.lifeMs);

        // 80 % of the life, the last moment at full opacity: 800, 1200 and 2080 ms for the three
        // levels.
        m_clock.advance(Millis(c.lifeMs * 8 / 10));
        EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
        m_clock.advance(Millis(c.lifeMs / 10));
        // Frames come every 16 ms, so the fade is read at the last frame.
        EXPECT_NEAR(overlay->opacity(), 0.5, 0.1);
        // Stops 1 ms short of the end: for the small level 800 + 100 + 99 = 999. The overlay must
        // still be visible there and gone at 1000.
        m_clock.advance(Millis(c.lifeMs / 10 - 1));
        EXPECT_TRUE(overlay->isVisible());
        m_clock.advance(Millis(1));
        EXPECT_FALSE(overlay->isVisible());
        // The overlay is deleted through a posted DeferredDelete event. No event loop runs here to
        // deliver it, so the test sends it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(overlay.isNull());
    }
}

TEST(Celebration, TheOverlayIsOpaqueForFourFifthsOfItsLifeThenFadesLinearly) {
    // In the last fifth the opacity is (1 - progress) / 0.2, so 0.85 gives 0.75.
    const std::pair<qreal, qreal> cases[] = {{0, 1}, {0.8, 1}, {0.85, 0.75}, {0.9, 0.5}, {1, 0}};
    for (const auto& [progress, opacity] : cases)
        EXPECT_NEAR(Celebration::opacityAt(progress), opacity, 1e-9) << progress;
}

TEST_F(CelebrationTest, ScreenReadersHearTheMessageOfABigOneAndListoOtherwise) {
    auto* big = celebrate(&m_window, CelebrationLevel::Big, QStringLiteral("¡Tu primera venta!"));
    auto* medium = celebrate(&m_window, CelebrationLevel::Medium, QStringLiteral("¡Venta N.º 2!"));
    // Without a text the small one takes a default message, yet is read out as the shorter
    // "Listo", as the medium one is despite its own text.
    auto* small = celebrate(&m_window, CelebrationLevel::Small);
    EXPECT_EQ(small->message(), QStringLiteral("Listo, anotado"));
    const std::pair<Celebration*, QString> expected[] = {{big, QStringLiteral("¡Tu primera venta!")},
                                                         {medium, QStringLiteral("Listo")},
                                                         {small, QStringLiteral("Listo")}};
    for (const auto& [overlay, label] : expected) {
        auto* node = QAccessible::queryAccessibleInterface(overlay);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::AlertMessage);
        EXPECT_EQ(node->text(QAccessible::Name), label);
    }
    // Several overlap, each on its own life.
    EXPECT_EQ(m_window.findChildren<Celebration*>().size(), 3);
    // The small one lives exactly 1000 ms; the medium one has 500 ms left and the big one 1600.
    m_clock.advance(Millis(1000));
    EXPECT_FALSE(small->isVisible());
    EXPECT_TRUE(medium->isVisible());
    EXPECT_TRUE(big->isVisible());
}

TEST_F(CelebrationTest, InputGoesThroughTheOverlayToWhatIsBelow) {
    auto* button = new QPushButton(QStringLiteral("Cobrar"), &m_window);
    button->setGeometry(200, 300, 100, 40);
    button->show();
    celebrate(&m_window, CelebrationLevel::Big, QStringLiteral("¡Venta N.º 10!"));
    // childAt() passes over widgets that are transparent for mouse events, so it finds the button
    // although the overlay covers it.
    EXPECT_EQ(m_window.childAt(button->geometry().center()), button);
}

TEST_F(CelebrationTest, WithoutAWindowNothingShowsAndNoCuePlays) {
    // A big celebration normally counts one milestone, so the 0 below shows that the missing
    // window is noticed before the cue.
    EXPECT_EQ(celebrate(nullptr, CelebrationLevel::Big, QStringLiteral("¡Tu primera venta!")), nullptr);
    EXPECT_EQ(Feedback::count(Feedback::Cue::Milestone), 0);
}

TEST_F(CelebrationTest, UnderReducedMotionTheCheckIsWholeAtOnceAndNoConfettiButTheOverlayStillFades) {
    ScopedReduceMotion reduced(true);
    QPointer<Celebration> overlay = celebrate(&m_window, CelebrationLevel::Medium);
    EXPECT_DOUBLE_EQ(overlay->check()->scale(), 1.0);
    ASSERT_NE(overlay->confetti(), nullptr);
    EXPECT_TRUE(overlay->confetti()->pieces().empty());
    // 1350 ms is 90 % of the medium life of 1500, halfway through the fade; the 150 ms below
    // complete it.
    m_clock.advance(Millis(1350));
    EXPECT_NEAR(overlay->opacity(), 0.5, 0.1);
    m_clock.advance(Millis(150));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
}

TEST_F(CelebrationTest, TheCheckPopsWithAnOvershootHeldUnderOnePointThree) {
    SuccessCheckPop check(72, &m_window);
    check.show();
    EXPECT_DOUBLE_EQ(check.scale(), 0.0);
    EXPECT_EQ(check.animation()->duration(), SuccessCheckPop::kPopMs);
    qreal highest = 0;
    // Steps of 4 ms go on until kPopMs is reached or passed, so the animation has ended when the
    // scale is compared with 1.0 below.
    for (int ms = 0; ms < SuccessCheckPop::kPopMs; ms += 4) {
        m_clock.advance(Millis(4));
        highest = std::max(highest, check.scale());
    }
    EXPECT_GT(highest, 1.05);
    EXPECT_LE(highest, SuccessCheckPop::kMaxScale);
    EXPECT_DOUBLE_EQ(check.scale(), 1.0);
    for (qreal t = 0; t <= 1; t += 0.01)
        EXPECT_LE(SuccessCheckPop::scaleAt(t), SuccessCheckPop::kMaxScale);
    auto* node = QAccessible::queryAccessibleInterface(&check);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Listo"));
}

TEST(ConfettiBurst, TheSameSeedGivesTheSameBurstOfAtMostTwentyFourPiecesWithinTheirRanges) {
    const auto first = ConfettiBurst::generate(18, 7);
    const auto again = ConfettiBurst::generate(18, 7);
    const auto other = ConfettiBurst::generate(18, 11);
    ASSERT_EQ(first.size(), 18u);
    EXPECT_EQ(ConfettiBurst::generate(40, 7).size(), 24u);
    std::set<bool> kinds;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].angle, again[i].angle);
        EXPECT_EQ(first[i].disc, again[i].disc);
        EXPECT_EQ(first[i].color, again[i].color);
        // 0.55 pi is 99 degrees to either side of straight up, which is -pi/2 because y grows
        // downwards, so the widest pieces leave slightly below the horizontal.
        const qreal fan = std::numbers::pi * 0.55;
        EXPECT_GE(first[i].angle, -std::numbers::pi / 2 - fan);
        EXPECT_LT(first[i].angle, -std::numbers::pi / 2 + fan);
        EXPECT_GE(first[i].speed, 160);
        EXPECT_LT(first[i].speed, 380);
        EXPECT_GE(first[i].size, 6);
        EXPECT_LT(first[i].size, 11);
        EXPECT_GE(first[i].spin, -6);
        EXPECT_LT(first[i].spin, 6);
        kinds.insert(first[i].disc);
    }
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_EQ(first[0].color, first[3].color);
    EXPECT_EQ(first[2].color, QColor(0xF0, 0xA8, 0x78));
    EXPECT_NE(first[0].angle, other[0].angle);
}

TEST(ConfettiBurst, PiecesStartAboveTheMiddleRiseThenFallAndFadeOverTheLastFortyPercent) {
    const ConfettiPiece up{-std::numbers::pi / 2, 200, 8, 1, Qt::red, false};
    const QSizeF box(400, 1000);
    EXPECT_EQ(ConfettiBurst::centreAt(up, 0, box), QPointF(200, 420));
    // Straight up at 200 px/unit against 420 px/unit² of fall: highest near h = 0.24, back below the start
    // by h = 0.48.
    EXPECT_LT(ConfettiBurst::centreAt(up, 0.18, box).y(), 420 - 20);
    // The rise 200h - 420h² peaks at about 23.8 px, so the 20 px wanted above are close to the
    // top. Being below the start here needs h above 200 / 420 = 0.476.
    EXPECT_GT(ConfettiBurst::centreAt(up, 0.5, box).y(), 420);
    // Over the last 40 % the opacity is (1 - t) / 0.4, so 0.8 gives 0.5.
    const std::pair<qreal, qreal> fades[] = {{0, 1}, {0.6, 1}, {0.8, 0.5}, {1, 0}};
    for (const auto& [t, opacity] : fades)
        EXPECT_NEAR(ConfettiBurst::opacityAt(t), opacity, 1e-9) << t;
}

TEST_F(CelebrationTest, MotionTurnedOffMidwayStopsTheConfettiAndCompletesTheCheck) {
    auto* overlay = celebrate(&m_window, CelebrationLevel::Big, QStringLiteral("¡Venta N.º 100!"));
    // 100 ms in, confetti and check are both under way; the ASSERTs make sure there is something
    // left to stop.
    m_clock.advance(Millis(100));
    ASSERT_TRUE(overlay->confetti()->animation()->isRunning());
    ASSERT_NE(overlay->check()->scale(), 1.0);
    ScopedReduceMotion reduced(true);
    EXPECT_FALSE(overlay->confetti()->animation()->isRunning());
    EXPECT_DOUBLE_EQ(overlay->check()->scale(), 1.0);
    // The overlay keeps its life and still goes away on time.
    m_clock.advance(Millis(2500));
    // 100 + 2500 = 2600 ms, the whole life of a big one.
    EXPECT_FALSE(overlay->isVisible());
}
