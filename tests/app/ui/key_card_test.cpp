/*
 * Checks tappable cards and tiles through three views: the mouse, the accessibility tree and the
 * decoration computed for a card kind. The fixture rebuilds the light theme and zeroes the
 * feedback counters first, because both are shared state that outlives a single test. Tap tests
 * send events to real widgets and then compare the callback count, the feedback count and the
 * accessible role. The decoration test needs no widget: it switches the theme and compares values
 * with the colours then in force.
 */
#include "app/theme/theme.h"
#include "app/ui/key_card.h"
#include "core/feedback/feedback.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

class KeyCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        Feedback::resetCounts();
    }
    // The decoration test ends with the dark theme built, so the light one is put back for
    // whatever runs next in the process.
    void TearDown() override { buildTheme(Brightness::Light, false); }
};

// The label is returned without a parent, so ownership is left to the card that receives it.
QLabel* text(const char* value) {
    auto* label = new QLabel(QString::fromUtf8(value));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TEST_F(KeyCardTest, ACardWithoutOnTapIgnoresTapsAndIsNotAButton) {
    KeyCard card(text("Ventas de hoy"), nullptr, QMargins(16, 16, 16, 16), QMargins(),
                 QStringLiteral("Ventas"));
    card.resize(240, 120);
    // Press and release are sent separately so that the state in between can be inspected: without
    // a callback, the card must neither shrink nor draw its veil.
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_FALSE(card.isPressed());
    EXPECT_EQ(card.scale(), 1.0);
    EXPECT_EQ(card.veilOpacity(), 0.0);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_EQ(Feedback::count(Feedback::Cue::Tap), 0);

    auto* node = QAccessible::queryAccessibleInterface(&card);
    EXPECT_NE(node->role(), QAccessible::Button);
    // A missing action interface and one with no actions are both accepted, since either way
    // assistive tools find nothing to trigger.
    EXPECT_TRUE(node->actionInterface() == nullptr || node->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Ventas"));
    // The child's own text stays readable.
    EXPECT_EQ(node->childCount(), 1);
}

TEST_F(KeyCardTest, ATappableCardIsAnEnabledButtonAndTakesTapsOnItsChildButNotInItsMargin) {
    int taps = 0;
    auto* label = text("Cliente");
    KeyCard card(
        label, [&] { ++taps; }, QMargins(16, 16, 16, 16), QMargins(10, 10, 10, 10),
        QStringLiteral("Cliente"));
    card.resize(240, 120);
    card.show();
    // The event goes to the label itself, so this fails if the child swallows clicks instead of
    // letting the card have them.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(Feedback::count(Feedback::Cue::Tap), 1);
    // The outer margin is 10 wide, so (4, 4) is inside the widget but outside the card's face, and
    // the count stays at 1.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(4, 4)); // in the margin
    EXPECT_EQ(taps, 1);
    auto* node = QAccessible::queryAccessibleInterface(&card);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_FALSE(node->state().disabled);
}

TEST_F(KeyCardTest, KindsHaveTheirDecorations) {
    for (auto brightness : {Brightness::Light, Brightness::Dark}) {
        // The theme must be built before decorationFor runs, as the expected colours are read from
        // the same current theme.
        buildTheme(brightness, false);
        const bool dark = brightness == Brightness::Dark;
        const auto list = KeyCard::decorationFor(KeyCardKind::List);
        EXPECT_EQ(list.fill, AppColors::card());
        EXPECT_EQ(list.border, (BorderSide{AppColors::separator(), 1}));
        EXPECT_EQ(list.radii, (CornerRadii{22, 16, 16, 8}));
        EXPECT_EQ(list.shadows.size(), dark ? 0 : 2);
        EXPECT_FALSE(list.ornament.has_value());

        const auto hero = KeyCard::decorationFor(KeyCardKind::Hero);
        // An ASSERT rather than an EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(hero.gradient.has_value());
        EXPECT_TRUE(hero.gradient->diagonal);
        EXPECT_EQ(hero.gradient->from, AppColors::heroGradient().from);
        EXPECT_EQ(hero.border.has_value(), dark);
        EXPECT_EQ(hero.shadows, AppShadow::hero());
        EXPECT_EQ(hero.radii, (CornerRadii{32, 22, 22, 8}));
        ASSERT_TRUE(hero.ornament.has_value());
        EXPECT_EQ(hero.ornament->size, 76);
        // QColor keeps alpha as an integer, so the fraction is compared with a tolerance.
        EXPECT_NEAR(hero.ornament->color.alphaF(), dark ? 0.16 : 0.08, 0.01);

        const auto notice = KeyCard::decorationFor(KeyCardKind::Notice);
        EXPECT_EQ(notice.fill, AppColors::warmSoft());
        EXPECT_EQ(notice.border, (BorderSide{AppColors::warmEdge(), 1}));
        ASSERT_TRUE(notice.ornament.has_value());
        EXPECT_EQ(notice.ornament->size, 44);
        EXPECT_TRUE(notice.ornament->alignment & Qt::AlignBottom);
        EXPECT_NEAR(notice.ornament->color.alphaF(), 0.28, 0.01);
    }
}

TEST_F(KeyCardTest, ATileSpeaksOnlyThroughItsLabel) {
    int taps = 0;
    KeyTile tile(VrIcons::inventory, QStringLiteral("Inventario"), [&] { ++taps; });
    tile.resize(120, 140);
    EXPECT_GE(tile.sizeHint().height(), 100 + 28);
    auto* node = QAccessible::queryAccessibleInterface(&tile);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Inventario"));
    // Visible children would be announced besides the tile's label; a tile with no accessible
    // children passes too.
    for (int i = 0; i < node->childCount(); ++i)
        EXPECT_TRUE(node->child(i)->state().invisible);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(60, 70));
    EXPECT_EQ(taps, 1);
}
