/*
 * Exercises the small widgets that many screens share: entrance and shake effects, press looks,
 * text blocks, cards, the password field and the settings gear. Widgets are built directly, and
 * their animations are moved with setCurrentTime instead of being waited for, so a check lands on
 * an exact moment. Timing curves are also sampled through static functions that need no widget.
 * Theme, text scale and cue counts are shared by the process, which is why the fixture sets the
 * theme and clears the counts, and why tests that change the theme or scale put them back.
 */
#include "app/router/router.h"
#include "app/theme/theme.h"
#include "app/theme/vr_icons.h"
#include "app/ui/animated_value_text.h"
#include "app/ui/empty_state.h"
#include "app/ui/fade_slide_in.h"
#include "app/ui/grouped_section.h"
#include "app/ui/key_button.h"
#include "app/ui/large_title.h"
#include "app/ui/password_field.h"
#include "app/ui/press_effects.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/shake.h"
#include "app/ui/stat_card.h"
#include "app/ui/success_check.h"
#include "app/ui/text_block.h"
#include "app/ui/tile_icon.h"
#include "core/feedback/feedback.h"
#include "support/readable_controls.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace verallo;

namespace {

class SharedElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        // The counts outlive a test, so without this a cue played earlier would be added to the
        // next test's figures.
        Feedback::resetCounts();
    }
};

int errorCues() {
    return Feedback::count(Feedback::Cue::Error);
}

} // namespace

TEST_F(SharedElementsTest, FadeSlideInClampsTheIndexForItsTiming) {
    struct Row {
        int index;
        int duration;
        int sameAs;
    };
    // A run lasts 420 ms plus 40 ms for each index, with the index held between 0 and 8. Index 4
    // gives 420 + 160 = 580 and index 8 gives 420 + 320 = 740; 20 is treated as 8 and -3 as 0.
    for (Row row : {Row{-3, 420, 0}, Row{0, 420, 0}, Row{4, 580, 4}, Row{8, 740, 8}, Row{20, 740, 8}}) {
        EXPECT_EQ(FadeSlideIn::durationFor(row.index), row.duration) << row.index;
        for (qreal t : {0.0, 0.05, 0.3, 0.7, 1.0})
            EXPECT_DOUBLE_EQ(FadeSlideIn::valueAt(row.index, t), FadeSlideIn::valueAt(row.sameAs, t));
    }
    // The ninth item waits 12 % of its run, then overshoots before settling at 1.
    EXPECT_EQ(FadeSlideIn::valueAt(8, 0.12), 0.0);
    // Just past the wait the value must already have left zero, which pins the end of the wait
    // from both sides.
    EXPECT_GT(FadeSlideIn::valueAt(8, 0.12 + 0.01), 0.0);
    // The curve is sampled in steps of a hundredth; a peak above 1 proves the overshoot, and the
    // last check proves that it still ends exactly at rest.
    qreal peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, FadeSlideIn::valueAt(0, i / 100.0));
    EXPECT_GT(peak, 1.0);
    EXPECT_DOUBLE_EQ(FadeSlideIn::valueAt(0, 1.0), 1.0);
}

TEST_F(SharedElementsTest, FadeSlideInRisesFromBelowOnceWhenFirstShown) {
    // Index 2 gives the 420 + 2 × 40 = 500 ms expected below. Before it is first shown the item
    // stands at its final value, not at the start of the entrance.
    FadeSlideIn item(new QLabel(QStringLiteral("Fila")), 2);
    EXPECT_EQ(item.value(), 1.0);
    item.show();
    ASSERT_EQ(item.animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(item.animation()->duration(), 500);
    // The entrance begins fully transparent and 14 px below the resting place.
    EXPECT_EQ(item.opacity(), 0.0);
    EXPECT_DOUBLE_EQ(item.offsetY(), 14.0);
    item.animation()->setCurrentTime(500);
    EXPECT_EQ(item.value(), 1.0);
    EXPECT_EQ(item.offsetY(), 0.0);
    // Hiding and showing again must not replay the entrance, or a row would jump each time its
    // page came back.
    item.hide();
    item.show();
    EXPECT_NE(item.animation()->state(), QAbstractAnimation::Running);
}

TEST_F(SharedElementsTest, UnderReducedMotionNothingMovesButCuesAndOpacityStillChange) {
    ScopedReduceMotion reduced(true);
    FadeSlideIn item(new QLabel(QStringLiteral("Fila")), 0);
    item.show();
    EXPECT_NE(item.animation()->state(), QAbstractAnimation::Running);
    // Without the entrance the item has to be fully visible at once; staying at the starting
    // opacity would leave it unseen.
    EXPECT_EQ(item.opacity(), 1.0);

    AnimatedValueText value(QStringLiteral("10 CUP"), appTextTheme().titleLarge);
    value.show();
    value.setText(QStringLiteral("20 CUP"));
    // The new text is in place as soon as setText returns, with no outgoing text sliding away.
    EXPECT_FALSE(value.isChanging());
    EXPECT_EQ(value.text(), QStringLiteral("20 CUP"));

    Shake shake(new QLabel(QStringLiteral("Clave")));
    shake.show();
    shake.setTrigger(1);
    // The cue is separate from the movement: it is still counted although the shake never starts.
    EXPECT_EQ(errorCues(), 1);
    EXPECT_FALSE(shake.isShaking());
    EXPECT_EQ(shake.offsetX(), 0.0);

    // Both press wrappers go through the same steps, since each exposes its state through a
    // PressLook.
    for (bool rowEffect : {false, true}) {
        std::unique_ptr<QWidget> holder;
        // Points into the wrapper owned by holder, so it must not be used once the holder is gone.
        PressLook* look;
        if (rowEffect) {
            auto* feedback = new PressFeedback(new QLabel(QStringLiteral("Fila")));
            holder.reset(feedback);
            look = &feedback->look();
        } else {
            auto* pressable = new Pressable(new QLabel(QStringLiteral("Tarjeta")));
            holder.reset(pressable);
            look = &pressable->look();
        }
        holder->resize(200, 40);
        holder->show();
        // The press goes to the label inside, so this also covers a wrapper noticing presses that
        // land on its child.
        QWidget* target = holder->findChild<QLabel*>();
        QTest::mousePress(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_TRUE(look->isPressed());
        // The scale stays at 1 while the opacity drops to 0.85 without any animation being
        // advanced, so a press can still be seen under reduced motion.
        EXPECT_EQ(look->scale(), 1.0);
        EXPECT_DOUBLE_EQ(look->opacity(), 0.85);
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_EQ(look->opacity(), 1.0);
    }
}

TEST_F(SharedElementsTest, AnimatedValueTextSlidesOnlyForANewText) {
    AnimatedValueText value(QStringLiteral("10 CUP"), appTextTheme().titleLarge);
    value.show();
    // Setting the text already shown is not a change and must not start a slide.
    value.setText(QStringLiteral("10 CUP"));
    EXPECT_FALSE(value.isChanging());
    value.setText(QStringLiteral("12 CUP"));
    ASSERT_TRUE(value.isChanging());
    // While the slide runs the widget holds both texts, the old one being kept for its way out.
    EXPECT_EQ(value.outgoingText(), QStringLiteral("10 CUP"));
    EXPECT_EQ(value.animation()->duration(), 280);
    // At the end of its 280 ms the slide counts as over without a turn of the event loop.
    value.animation()->setCurrentTime(280);
    EXPECT_FALSE(value.isChanging());
}

TEST_F(SharedElementsTest, AnimatedValueTextShrinksToFitButNeverGrows) {
    AnimatedValueText value(QStringLiteral("1.234.567,89 CUP"), appTextTheme().titleLarge);
    value.setScaleDownToFit(true);
    // Half the natural width calls for a scale of about one half; the limit of 0.55 leaves room
    // for rounding.
    value.resize(value.sizeHint().width() / 2, value.sizeHint().height());
    EXPECT_LT(value.fitScale(), 0.55);
    value.resize(value.sizeHint().width() * 2, value.sizeHint().height());
    // Twice the natural width would allow a scale of 2, but the scale is held at 1.
    EXPECT_EQ(value.fitScale(), 1.0);
}

TEST_F(SharedElementsTest, ShakePlaysTheCueAndSwingsOnlyWhenTheTriggerChanges) {
    // The second argument is the trigger's starting value, so setting 3 again below is no change
    // and 4 is the first one.
    Shake shake(new QLabel(QStringLiteral("Clave")), 3);
    shake.show();
    EXPECT_EQ(errorCues(), 0);
    // There is no controller before the first shake, so code that reaches for it must expect null
    // until then.
    EXPECT_EQ(shake.controller(), nullptr);
    shake.setTrigger(3);
    EXPECT_EQ(errorCues(), 0);
    shake.setTrigger(4);
    EXPECT_EQ(errorCues(), 1);
    ASSERT_TRUE(shake.isShaking());
    shake.controller()->setCurrentTime(42); // t = 0.1: sin(π/2) × 0.9 × 8
    // Two and a half swings span 5π, so at a tenth of the run the sine stands at π/2, its crest.
    // The full 8 px are already damped by 0.9, which gives 7.2.
    EXPECT_NEAR(shake.offsetX(), 7.2, 1e-9);
    shake.controller()->setCurrentTime(Shake::kShakeMs);
    EXPECT_EQ(shake.offsetX(), 0.0);
    // Two and a half swings: the sign changes four times.
    int changes = 0;
    // The two ends are left out because the offset there is zero, which does not count as
    // positive: including them would add one false change at the start and one at the end. The
    // real crossings lie at 0.2, 0.4, 0.6 and 0.8.
    for (int i = 1; i < 99; ++i)
        if ((Shake::offsetAt(i / 100.0) > 0) != (Shake::offsetAt((i + 1) / 100.0) > 0))
            ++changes;
    EXPECT_EQ(changes, 4);
}

TEST_F(SharedElementsTest, AShakeOffScreenStaysSilent) {
    // Never shown, so the changed trigger must produce neither sound nor movement.
    Shake shake(new QLabel(QStringLiteral("Clave")));
    shake.setTrigger(1);
    EXPECT_EQ(errorCues(), 0);
    EXPECT_FALSE(shake.isShaking());
}

TEST_F(SharedElementsTest, TextBlocksCutTheirLastAllowedLineWithAnEllipsis) {
    TextBlock block(QStringLiteral("Ganancia del mes con todos los gastos del negocio incluidos"),
                    appTextTheme().labelMedium, 2);
    // At 90 px the text needs more than the two lines allowed, so the second one carries the cut.
    const QStringList lines = block.linesFor(90);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // With room for the whole text on one line it comes back untouched, without an ellipsis.
    EXPECT_EQ(block.linesFor(2000), QStringList{block.text()});
    TextBlock paragraphs(QStringLiteral("Primera línea\nSegunda"), appTextTheme().bodyMedium);
    // A line break in the text is kept however wide the block is.
    EXPECT_EQ(paragraphs.linesFor(2000).size(), 2);
}

TEST_F(SharedElementsTest, ATextBlockMeasuredAtManyWidthsBreaksAsAFreshOneAndForgetsOldText) {
    const QString text =
        QStringLiteral("Tus clientes lo verán en tu catálogo y así te encuentran en Google.\n"
                       "Es obligatorio.");
    // The loop asks for five different widths, with 80 and 140 coming twice in a round, and then
    // repeats the round. Answers are thus taken both fresh and from what the block remembers, and
    // each is compared with wrappedLines, which computes the lines outside the block.
    TextBlock block(text, appTextTheme().bodyMedium);
    // The widths a layout pass asks, over and over, more of them than the block keeps.
    for (int round = 0; round < 2; ++round)
        for (int width : {80, 140, 300, 2000, 80, 55, 140})
            EXPECT_EQ(block.linesFor(width), wrappedLines(text, appTextTheme().bodyMedium.font, width))
                << "at " << width;
    // Ten pixels less do not change how this text breaks, so the height must not change either.
    EXPECT_EQ(block.heightForWidth(2000), block.heightForWidth(1990));
    const int twoLines = block.heightForWidth(2000);

    // Lines and heights remembered for the old text must be dropped here; a leftover would show up
    // as the old lines at 2000 px or as the two-line height.
    block.setText(QStringLiteral("Es obligatorio."));
    EXPECT_EQ(block.linesFor(2000), QStringList{QStringLiteral("Es obligatorio.")});
    EXPECT_LT(block.heightForWidth(2000), twoLines);
    EXPECT_LT(block.sizeHint().width(), 320);

    // Taken before the font changes, at the same width and with the same text, so a different
    // count can come from the font alone.
    const int narrow = block.linesFor(80).size();
    TextStyle larger = appTextTheme().bodyMedium;
    larger.font.setPixelSize(larger.font.pixelSize() * 3);
    // A new style has to discard remembered lines just as a new text does, because the breaks
    // depend on the font.
    block.setStyle(larger);
    EXPECT_GT(block.linesFor(80).size(), narrow) << "a larger font takes more lines";
    EXPECT_EQ(block.linesFor(80), wrappedLines(block.text(), larger.font, 80));
}

TEST_F(SharedElementsTest, PressableDimsWhilePressedAndRunsItsTapWithoutACue) {
    int taps = 0;
    Pressable pressable(new QLabel(QStringLiteral("Tarjeta")), [&] { ++taps; });
    pressable.resize(200, 60);
    pressable.show();
    QTest::mousePress(&pressable, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(pressable.isPressed());
    // Scale and opacity are animated separately, so both are moved to 160 ms before the pressed
    // look is read.
    pressable.look().scaleAnimation()->setCurrentTime(160);
    pressable.look().opacityAnimation()->setCurrentTime(160);
    EXPECT_DOUBLE_EQ(pressable.look().scale(), 0.97);
    EXPECT_DOUBLE_EQ(pressable.look().opacity(), 0.85);
    QTest::mouseRelease(&pressable, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(pressable.isPressed());
    // The tap runs within the release, without waiting for the look to return.
    EXPECT_EQ(taps, 1);
    // The widget itself plays no tap cue; a caller that wants one has to add it.
    EXPECT_EQ(Feedback::count(Feedback::Cue::Tap), 0);
}

TEST_F(SharedElementsTest, PressFeedbackTreatsAMoveBeyondTwelvePixelsAsAScroll) {
    struct Row {
        QPoint move;
        bool pressedAfterMove;
    };
    // The distance is measured in a straight line and exactly 12 px is still a press. A move of
    // (8, 8) covers about 11.3 px and stays pressed, while (9, 9) covers about 12.7 px and is
    // taken for a scroll.
    for (Row row : {Row{QPoint(12, 0), true}, Row{QPoint(0, 13), false}, Row{QPoint(8, 8), true},
                    Row{QPoint(9, 9), false}}) {
        int rowTaps = 0;
        auto* button = new QPushButton(QStringLiteral("Producto"));
        QObject::connect(button, &QPushButton::clicked, [&] { ++rowTaps; });
        // Leaves about 40 px above and below the centre, so the longest move, 13 px down, still
        // ends inside the button.
        button->setMinimumHeight(80);
        PressFeedback feedback(button);
        feedback.resize(240, 100);
        feedback.show();
        const QPoint down = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, down);
        // The press was sent to the button, yet the wrapper around it must show the pressed look.
        EXPECT_TRUE(feedback.isPressed());
        QTest::mouseMove(button, down + row.move);
        EXPECT_EQ(feedback.isPressed(), row.pressedAfterMove) << row.move.x() << "," << row.move.y();
        // Lifted inside the row: the row still gets its tap, and the look is cleared.
        QTest::mouseRelease(button, Qt::LeftButton, {}, down + row.move);
        EXPECT_FALSE(feedback.isPressed());
        EXPECT_EQ(rowTaps, 1);
    }
}

TEST_F(SharedElementsTest, TileIconTurnsRedOnlyForClearlyReddishColours) {
    struct Row {
        QColor color;
        bool red;
    };
    // The rows sit on either side of each limit. Red must be above 0.8 (0.8 fails, 0.81 passes),
    // green below 0.4 (0.4 fails, 0.39 passes) and blue below 0.5 (0.5 fails, 0.49 passes), and
    // all three must hold together.
    for (Row row :
         {Row{QColor::fromRgbF(1.0, 0.3, 0.2), true}, Row{QColor::fromRgbF(0.8, 0.3, 0.2), false},
          Row{QColor::fromRgbF(0.81, 0.39, 0.49), true}, Row{QColor::fromRgbF(0.9, 0.4, 0.2), false},
          Row{QColor::fromRgbF(0.9, 0.2, 0.5), false}, Row{QColor(0x10, 0x60, 0xF0), false}}) {
        EXPECT_EQ(TileIcon::isReddish(row.color), row.red) << row.color.name().toStdString();
        EXPECT_EQ(TileIcon::tintFor(row.color), row.red ? AppColors::danger() : AppColors::accent());
    }
    // A tile without a colour of its own takes the accent tint.
    EXPECT_EQ(TileIcon::tintFor(std::nullopt), AppColors::accent());
}

TEST_F(SharedElementsTest, EmptyStateShowsItsButtonOnlyWithAnAction) {
    // A label alone is not enough: without an action to run, no button is created and
    // actionButton() is null.
    EmptyState without(VrIcons::inbox, QStringLiteral("Aún no hay ventas"), QStringLiteral("Vender"));
    EXPECT_EQ(without.actionButton(), nullptr);
    EXPECT_TRUE(without.findChildren<KeyButton*>().isEmpty());

    int actions = 0;
    // The reverse case: an action without a label gets a button with the default text.
    EmptyState with(VrIcons::inbox, QStringLiteral("Aún no hay ventas"), std::nullopt, [&] { ++actions; });
    ASSERT_NE(with.actionButton(), nullptr);
    EXPECT_EQ(with.actionButton()->spec().label, QStringLiteral("Empezar"));
    EXPECT_EQ(with.actionButton()->spec().variant, KeyVariant::Primary);
    // Presses the button through its accessibility entry, so the action is reached without a mouse
    // event.
    with.actionButton()->accessibleNodePress();
    EXPECT_EQ(actions, 1);
}

TEST_F(SharedElementsTest, GroupedSectionDividesOnlyBetweenRows) {
    GroupedSection one({new QLabel(QStringLiteral("Tema"))});
    EXPECT_EQ(one.dividerCount(), 0);
    // Only the card: no header or footer texts around it.
    EXPECT_EQ(one.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    GroupedSection three(
        {new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")), new QLabel(QStringLiteral("c"))},
        true, QStringLiteral("Apariencia"), QStringLiteral("Se aplica al instante."));
    // Dividers stand between rows and not after the last one: three rows give two, and the single
    // row above gives none.
    EXPECT_EQ(three.dividerCount(), 2);
}

TEST_F(SharedElementsTest, GroupedSectionTextsFollowASwitchOfTheme) {
    applyTheme(buildTheme(Brightness::Light, false));
    GroupedSection section({new QLabel(QStringLiteral("Tema"))}, true, QStringLiteral("Apariencia"),
                           QStringLiteral("Se guarda en este equipo."));
    section.show();
    const auto texts = section.findChildren<TextBlock*>();
    // These are the header and the footer. The row is a plain QLabel and is not found here, so its
    // colour plays no part.
    ASSERT_EQ(texts.size(), 2);
    // Kept from before the switch, since appTextTheme() answers for the new theme afterwards.
    const QColor light = texts[0]->style().color;
    applyTheme(buildTheme(Brightness::Dark, false));
    // Gives a change that reaches the texts through the event loop the chance to arrive before the
    // colours are read.
    QCoreApplication::processEvents();
    for (const TextBlock* text : texts) {
        EXPECT_NE(text->style().color, light);
        EXPECT_EQ(text->style().color, appTextTheme().bodySmall.color);
    }
    applyTheme(buildTheme(Brightness::Light, false));
}

TEST_F(SharedElementsTest, StatCardUpdatesItsFigureInPlace) {
    StatCard card(QStringLiteral("Ventas de hoy"), QStringLiteral("1.250 CUP"), QStringLiteral("12 tickets"));
    card.show();
    card.setValue(QStringLiteral("1.300 CUP"));
    EXPECT_EQ(card.valueText()->text(), QStringLiteral("1.300 CUP"));
    // A running slide shows that the existing text widget received the new figure; a replacement
    // widget would have no old text to slide away from.
    EXPECT_TRUE(card.valueText()->isChanging());
}

// Icons grow with the text: at "Muy grande" the card's icon box kept its first 16 px and showed only the top
// of the calendar.
TEST_F(SharedElementsTest, AStatCardsIconBoxGrowsWithTheText) {
    constexpr VrIcon kCalendar{0xe935};
    StatCard card(QStringLiteral("Esta semana"), QStringLiteral("…"), std::nullopt, std::nullopt, kCalendar);
    card.show();
    auto* icon = card.findChild<QWidget*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    // Goes up and back down, so a box that grows but fails to shrink is caught as well. Ending at
    // 1.0 also leaves the shared text scale as the other tests expect it.
    for (const double scale : {1.0, 1.69, 1.0}) {
        setTextScale(scale);
        applyTheme(buildTheme(Brightness::Light, false));
        QCoreApplication::processEvents();
        // Measures the drawn outline of the glyph, after the new scale is set, instead of relying
        // on the nominal 16 px.
        const QSizeF glyph = QFontMetricsF(VrIcons::font(16)).tightBoundingRect(kCalendar.text()).size();
        EXPECT_GE(icon->width(), glyph.width()) << scale;
        EXPECT_GE(icon->height(), glyph.height()) << scale;
        // The box may not be oversized either: at 1.69 the height is limited to 16 × 1.69 + 1,
        // about 28 px.
        EXPECT_LE(icon->height(), 16 * scale + 1) << scale;
    }
}

TEST_F(SharedElementsTest, PasswordFieldStartsHiddenAndTogglesWithTheRightTooltip) {
    QString submitted;
    PasswordField field(QStringLiteral("Contraseña"), QStringLiteral("Al menos 8 caracteres"),
                        [&](const QString& text) { submitted = text; }, {QStringLiteral("password")});
    EXPECT_TRUE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.toggleAction()->toolTip(), QStringLiteral("Mostrar contraseña"));
    EXPECT_TRUE(field.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
    field.toggleAction()->trigger();
    EXPECT_FALSE(field.isObscured());
    EXPECT_EQ(field.lineEdit()->echoMode(), QLineEdit::Normal);
    // The tooltip names what the next click will do, not the present state.
    EXPECT_EQ(field.toggleAction()->toolTip(), QStringLiteral("Ocultar contraseña"));
    // QLineEdit clears this hint when its echo mode returns to Normal, so the field has to set it
    // again after the switch. Otherwise a keyboard could suggest or learn the password while it is
    // visible.
    EXPECT_TRUE(field.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
    field.lineEdit()->setText(QStringLiteral("secreto1"));
    // Return hands the current text to the callback given to the constructor.
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringLiteral("secreto1"));
    // The eye, drawn by the line edit as a button of its own, is read out by what it does.
    field.show();
    EXPECT_EQ(test::unreadableControls(&field), QStringList());
}

TEST_F(SharedElementsTest, SuccessCheckOvershootIsHeldAtOnePointTwo) {
    qreal peak = 0;
    // Samples the curve in hundredths: the peak must pass 1, so the overshoot is there, yet never
    // exceed 1.2.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, SuccessCheck::scaleAt(i / 100.0));
    EXPECT_LE(peak, 1.2);
    EXPECT_GT(peak, 1.0);
    EXPECT_DOUBLE_EQ(SuccessCheck::scaleAt(1), 1.0);
}

TEST_F(SharedElementsTest, TheGearOpensTheSettingsAboveItsScreen) {
    RouterConfig config;
    // Two routes are enough: a start screen that holds the gear, and the address the gear is
    // expected to open.
    config.routes = {Route::page(QStringLiteral("/inicio"),
                                 [](const RouteMatch&) {
                                     auto* screen = new QWidget;
                                     auto* layout = new QVBoxLayout(screen);
                                     layout->addWidget(new LargeTitle(QStringLiteral("Mi negocio")));
                                     layout->addWidget(new SettingsGear);
                                     return screen;
                                 }),
                     Route::page(QStringLiteral("/mas/configuracion"),
                                 [](const RouteMatch&) { return new QLabel(QStringLiteral("Ajustes")); })};
    config.initialLocation = QStringLiteral("/inicio");
    Router router(config);
    auto* gear = router.currentScreen()->findChild<SettingsGear*>();
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->toolTip(), QStringLiteral("Configuración"));
    gear->click();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/mas/configuracion"));
    // Going back lands on the start screen, which shows that the settings were placed above it and
    // did not take its place.
    router.pop();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/inicio"));
}
