/*
 * Checks the main button widget: what a tap does, what it looks like in each variant, and how it
 * behaves while loading, without an action, or under reduced motion. The fixture hooks the
 * feedback cues and supplies an action, and both write into one event log, so a test can compare
 * order as well as count. Most tests work on a button that is never shown and read its computed
 * decoration, content kind and scale instead of pixels. Animations are moved by setting their
 * clocks, not by waiting. Colours come from the theme in force, so the theme has to be built
 * before the button and before the expected values.
 */
#include "app/theme/theme.h"
#include "app/ui/key_button.h"
#include "app/ui/reduced_motion.h"
#include "app/ui/verallo_loader.h"
#include "core/feedback/feedback.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace verallo;

namespace {

class KeyButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildTheme(Brightness::Light, false);
        Feedback::resetCounts();
        // The hook is global and captures this fixture, so TearDown has to remove it before the
        // fixture goes away. A cue other than Tap is logged as "?", which makes the comparisons of
        // the log fail.
        Feedback::setHook(
            [this](Feedback::Cue cue) { events.push_back(cue == Feedback::Cue::Tap ? "cue" : "?"); });
    }
    // Some tests switch to the dark theme; building the light one again keeps that from reaching
    // later tests.
    void TearDown() override {
        Feedback::setHook({});
        buildTheme(Brightness::Light, false);
    }

    // The returned function captures the fixture and can be given to several buttons, which then
    // share one log.
    std::function<void()> action() {
        return [this] { events.push_back("action"); };
    }

    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Cues and actions in the order they happened. It is shared by the buttons of a test, so loops
    // over cases clear it first.
    std::vector<std::string> events;
};

QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

TEST_F(KeyButtonTest, ATapPlaysTheCueAndThenRunsTheAction) {
    KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action()});
    // No layout sizes the button here, and a tap goes to the centre of its rect, so it needs a
    // real size first.
    button.resize(button.sizeHint());
    tap(&button);
    EXPECT_EQ(events, (std::vector<std::string>{"cue", "action"}));
    EXPECT_FALSE(button.isPressed());
}

TEST_F(KeyButtonTest, InertAndLoadingButtonsIgnoreTapsAndSayWhy) {
    struct Row {
        const char* name;
        bool withAction;
        bool loading;
        QString announced;
        bool inertLook;
    };
    // Having no action and not loading gives the inert look. Loading blocks taps too, but keeps
    // the normal look even when there is no action, and adds "cargando" to the spoken name.
    for (const Row& row :
         {Row{"inert", false, false, QStringLiteral("Guardar"), true},
          Row{"loading", true, true, QStringLiteral("Guardar, cargando"), false},
          Row{"loading without action", false, true, QStringLiteral("Guardar, cargando"), false}}) {
        events.clear();
        KeyButton button({.label = QStringLiteral("Guardar"),
                          .onPressed = row.withAction ? action() : nullptr,
                          .variant = KeyVariant::Primary,
                          .loading = row.loading});
        button.resize(button.sizeHint());
        // Press and release are sent separately so that the held state can be read in between: a
        // blocked button must not shrink or darken under the finger.
        QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_FALSE(button.isPressed()) << row.name;
        EXPECT_EQ(button.scale(), 1.0) << row.name;
        EXPECT_EQ(button.veilOpacity(), 0.0) << row.name;
        QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_TRUE(events.empty()) << row.name;
        // The counter is not reset between the rows, so 0 here also covers the rows before.
        EXPECT_EQ(Feedback::count(Feedback::Cue::Tap), 0) << row.name;

        auto* node = accessible(&button);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Button) << row.name;
        EXPECT_EQ(node->text(QAccessible::Name), row.announced) << row.name;
        EXPECT_TRUE(node->state().disabled) << row.name;
        // The spinner is not exposed as a child, so a screen reader meets one button whose name
        // already says that it is loading.
        EXPECT_EQ(node->childCount(), 0) << row.name;
        EXPECT_EQ(button.isInert(), row.inertLook) << row.name;
        // The inert look replaces the variant: though the button is Primary it has a flat fill, a
        // 1 px border and no gradient.
        if (row.inertLook) {
            EXPECT_EQ(button.decoration().fill, AppColors::fill());
            EXPECT_EQ(button.decoration().border, (BorderSide{AppColors::separator(), 1}));
            EXPECT_FALSE(button.decoration().gradient.has_value());
            EXPECT_EQ(button.foregroundColor(), AppColors::secondaryLabel());
        }
    }
}

TEST_F(KeyButtonTest, ALoadingPrimaryButtonKeepsItsGradientAndShowsTheLoaderInOnAccent) {
    for (auto brightness : {Brightness::Light, Brightness::Dark}) {
        buildTheme(brightness, false);
        // No variant is given, so this also shows that the default is the one with the gradient.
        KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action(), .loading = true});
        ASSERT_TRUE(button.decoration().gradient.has_value());
        EXPECT_EQ(button.decoration().gradient->from, AppColors::accentTop());
        // The gradient starts at a theme colour in both themes, but its end is a different fixed
        // colour for dark and light.
        EXPECT_EQ(button.decoration().gradient->to,
                  brightness == Brightness::Dark ? QColor(0x3B, 0x82, 0xFF) : QColor(0x0B, 0x4F, 0xD6));
        EXPECT_EQ(button.decoration().shadows, AppShadow::glow());
        EXPECT_EQ(button.content(), KeyButton::Content::Loader);
        ASSERT_NE(button.loader(), nullptr);
        EXPECT_EQ(button.loader()->color(), AppColors::onAccent());
        // The loader's size does not depend on the label, which is what lets it stand in for the
        // label without asking for more room.
        EXPECT_EQ(button.loader()->size(), QSize(18, 18));
    }
}

TEST_F(KeyButtonTest, VariantsTakeTheirColoursAndALoadingSecondaryLosesItsBorder) {
    // An empty fill or border means that the button is expected to have none, not that the value
    // goes unchecked.
    struct Row {
        KeyVariant variant;
        bool loading;
        std::optional<QColor> fill;
        std::optional<BorderSide> border;
        QColor foreground;
    };
    // These colours are read when the table is built, so it has to stay inside the test, after
    // SetUp has built the light theme.
    const std::vector<Row> rows = {
        {KeyVariant::Success, false, AppColors::success(), std::nullopt, AppColors::onAccent2()},
        {KeyVariant::Secondary, false, AppColors::card(), BorderSide{AppColors::separator(), 1},
         AppColors::label()},
        {KeyVariant::Secondary, true, AppColors::card(), std::nullopt, AppColors::label()},
        {KeyVariant::Quiet, false, AppColors::fill(), std::nullopt, AppColors::label()},
        {KeyVariant::Danger, false, AppColors::danger(), std::nullopt, AppColors::onAccent()},
    };
    for (const auto& row : rows) {
        KeyButton button({.label = QStringLiteral("Aceptar"),
                          .onPressed = action(),
                          .variant = row.variant,
                          .loading = row.loading});
        EXPECT_EQ(button.decoration().fill, row.fill);
        EXPECT_EQ(button.decoration().border, row.border);
        EXPECT_TRUE(button.decoration().shadows.isEmpty());
        EXPECT_EQ(button.foregroundColor(), row.foreground);
        EXPECT_EQ(button.decoration().radii, kSoftCorners);
    }
}

// The dark theme's red is light: the label turns dark on it.
TEST_F(KeyButtonTest, ADangerButtonKeepsItsLabelReadableInTheDarkTheme) {
    buildTheme(Brightness::Dark, false);
    KeyButton button(
        {.label = QStringLiteral("Anular"), .onPressed = action(), .variant = KeyVariant::Danger});
    EXPECT_EQ(button.decoration().fill, std::optional<QColor>(AppColors::danger()));
    // In the light theme the same variant uses onAccent for its label. Here it takes the theme's
    // background colour, which is dark.
    EXPECT_EQ(button.foregroundColor(), AppColors::background());
}

TEST_F(KeyButtonTest, ContentFollowsItsPrecedence) {
    // Asking for an icon alone without giving an icon falls back to the ordinary row with the
    // label, so the button is not left blank.
    KeyButton iconOnlyWithoutIcon(
        {.label = QStringLiteral("Buscar"), .onPressed = action(), .iconOnly = true});
    EXPECT_EQ(iconOnlyWithoutIcon.content(), KeyButton::Content::Row);
    iconOnlyWithoutIcon.resize(iconOnlyWithoutIcon.sizeHint());
    EXPECT_EQ(iconOnlyWithoutIcon.shownLabel(), QStringLiteral("Buscar"));

    KeyButton iconOnly({.label = QStringLiteral("Buscar"),
                        .onPressed = action(),
                        .icon = VrIcons::search,
                        .iconOnly = true});
    EXPECT_EQ(iconOnly.content(), KeyButton::Content::IconOnly);
    EXPECT_EQ(iconOnly.sizeHint(), QSize(48, 48));
    // The label is not drawn in this form but is still the accessible name, so it must be given
    // even for a button that shows an icon alone.
    EXPECT_EQ(accessible(&iconOnly)->text(QAccessible::Name), QStringLiteral("Buscar"));

    KeyButton both(
        {.label = QStringLiteral("Pagar con Zelle"), .onPressed = action(), .icon = VrIcons::cart});
    auto* logo = new QLabel(QStringLiteral("Z"));
    // setLeading makes the button the parent of the picture, so the button deletes it. The picture
    // also takes the place of the spec's icon, which is then not shown.
    both.setLeading(logo);
    both.resize(both.sizeHint());
    EXPECT_FALSE(both.showsIcon());
    EXPECT_EQ(logo->parentWidget(), &both);
    EXPECT_FALSE(logo->isHidden());

    // Loading comes first in the precedence: it wins even where an icon alone was asked for.
    KeyButton loading({.label = QStringLiteral("Pagar"),
                       .onPressed = action(),
                       .icon = VrIcons::cart,
                       .loading = true,
                       .iconOnly = true});
    EXPECT_EQ(loading.content(), KeyButton::Content::Loader);
}

TEST_F(KeyButtonTest, SizesFollowCompactAndExpand) {
    KeyButton normal({.label = QStringLiteral("OK"), .onPressed = action()});
    // 52 px is a minimum in both directions, so a short label such as "OK" still gives a large
    // target. The compact form has a fixed height of 48 and a narrower width.
    EXPECT_GE(normal.sizeHint().height(), 52);
    EXPECT_GE(normal.sizeHint().width(), 52);
    // With Maximum a layout may not stretch the button past its size hint; `expand` changes this
    // to Expanding so that it fills the row.
    EXPECT_EQ(normal.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    KeyButton compact({.label = QStringLiteral("OK"), .onPressed = action(), .compact = true});
    EXPECT_EQ(compact.sizeHint().height(), 48);
    EXPECT_LT(compact.sizeHint().width(), normal.sizeHint().width());
    KeyButton wide({.label = QStringLiteral("OK"), .onPressed = action(), .expand = true});
    EXPECT_EQ(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    KeyButton longLabel({.label = QStringLiteral("Registrar la venta completa ahora mismo"),
                         .onPressed = action(),
                         .icon = VrIcons::check});
    // 160 px is too narrow for this label: the text is cut with an ellipsis and the icon keeps its
    // place.
    longLabel.resize(160, 52);
    EXPECT_TRUE(longLabel.shownLabel().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(longLabel.showsIcon());
}

TEST_F(KeyButtonTest, PressShrinksAndVeilsThenSpringsBack) {
    KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action()});
    button.resize(button.sizeHint());
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_TRUE(button.isPressed());
    // The press shrinks the button in 70 ms and darkens it in 90 ms, two separate animations that
    // each have to be moved to their end below.
    EXPECT_EQ(button.scaleAnimation()->duration(), 70);
    EXPECT_EQ(button.veilAnimation()->duration(), 90);
    button.scaleAnimation()->setCurrentTime(70);
    button.veilAnimation()->setCurrentTime(90);
    EXPECT_DOUBLE_EQ(button.scale(), 0.98);
    EXPECT_DOUBLE_EQ(button.veilOpacity(), 0.08);

    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_FALSE(button.isPressed());
    // Read again after the release, because the way back runs for 160 ms and not for the 70 ms of
    // the press.
    auto* back = button.scaleAnimation();
    EXPECT_EQ(back->duration(), 160);
    // The spring-back overshoots past 1 before it settles.
    back->setCurrentTime(90);
    EXPECT_GT(button.scale(), 1.0);
    back->setCurrentTime(160);
    EXPECT_DOUBLE_EQ(button.scale(), 1.0);
    // The veil fades out in the same 90 ms as it came in, from 0.08 to 0, without the overshoot of
    // the scale.
    button.veilAnimation()->setCurrentTime(90);
    EXPECT_DOUBLE_EQ(button.veilOpacity(), 0.0);
}

TEST_F(KeyButtonTest, UnderReducedMotionThePressDoesNotScaleAndTheVeilIsInstant) {
    // Has to be set before the press, which is when the button decides whether to animate.
    ScopedReduceMotion reduced(true);
    KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action()});
    button.resize(button.sizeHint());
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_TRUE(button.isPressed());
    EXPECT_EQ(button.scale(), 1.0);
    // No clock is moved here: the veil is at its full 0.08 as soon as the press is handled, and
    // the tap still plays its cue and runs its action.
    EXPECT_DOUBLE_EQ(button.veilOpacity(), 0.08);
    EXPECT_NE(button.scaleAnimation()->state(), QAbstractAnimation::Running);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.scale(), 1.0);
    EXPECT_EQ(button.veilOpacity(), 0.0);
    EXPECT_EQ(events, (std::vector<std::string>{"cue", "action"}));
}

TEST_F(KeyButtonTest, ReleasingOutsideCancelsTheTap) {
    KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action()});
    button.resize(button.sizeHint());
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    // The negative point lies outside the button, so the release counts as a change of mind:
    // neither the cue nor the action runs, and the pressed state is cleared.
    QTest::mouseMove(&button, QPoint(-20, -20));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(button.isPressed());
}

TEST_F(KeyButtonTest, AScreenReaderPressRunsTheActionWithoutTheCue) {
    KeyButton button({.label = QStringLiteral("Cobrar"), .onPressed = action()});
    auto* node = accessible(&button);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_FALSE(node->state().disabled);
    ASSERT_NE(node->actionInterface(), nullptr);
    // This goes through the accessibility interface and not through mouse events, so the log holds
    // the action alone, with no cue before it.
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(events, (std::vector<std::string>{"action"}));
}

TEST_F(KeyButtonTest, TabReachesAButtonWithAnActionAndSpaceOrEnterTapsIt) {
    KeyButton button({.label = QStringLiteral("Agregar"), .onPressed = action()});
    button.show();
    // Qt::TabFocus lets the keyboard reach the button while a click leaves the focus where it was,
    // for example in a field being typed in.
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    button.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(events, (std::vector<std::string>{"cue", "action", "cue", "action"}));

    // Without an action there is nothing to reach.
    button.setOnPressed(nullptr);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    // keyClick delivers the key straight to the widget even though it cannot be focused, so the
    // log staying at four entries shows that the button itself ignores it.
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(events.size(), 4u);
}

namespace {

// Counts the layout requests that reach `target`.
class LayoutRequests : public QObject {
public:
    // Declare the counter after the widget it watches, so that it is destroyed first and Qt drops
    // the filter with it.
    explicit LayoutRequests(QWidget* target) { target->installEventFilter(this); }
    int count = 0;

protected:
    // The comparison adds 1 for a layout request and 0 for other events. Returning false lets the
    // event go on, so the layout works as it would without the counter.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace

TEST_F(KeyButtonTest, TheSpinnerTakesTheLabelsPlaceWithoutLayingTheScreenOutAgain) {
    QWidget screen;
    auto* column = new QVBoxLayout(&screen);
    auto* logo = new QLabel(QStringLiteral("Z"));
    // One row for each kind of content whose size could change when the spinner replaces it. The
    // names only label failures.
    const struct {
        const char* name;
        KeyButtonSpec spec;
        bool withLeading;
    } rows[] = {
        {"plain", {.label = QStringLiteral("Crear cuenta"), .onPressed = action()}, false},
        {"with icon",
         {.label = QStringLiteral("Cobrar"), .onPressed = action(), .icon = VrIcons::cart},
         false},
        {"compact", {.label = QStringLiteral("OK"), .onPressed = action(), .compact = true}, false},
        {"full width", {.label = QStringLiteral("Entrar"), .onPressed = action(), .expand = true}, false},
        {"icon only",
         {.label = QStringLiteral("Buscar"),
          .onPressed = action(),
          .icon = VrIcons::search,
          .iconOnly = true},
         false},
        {"leading picture", {.label = QStringLiteral("Pagar con Zelle"), .onPressed = action()}, true},
    };
    std::vector<KeyButton*> buttons;
    for (const auto& row : rows) {
        // The buttons are made without a parent; adding them to the column hands them to the
        // screen, which deletes them.
        buttons.push_back(new KeyButton(row.spec));
        if (row.withLeading)
            buttons.back()->setLeading(logo);
        column->addWidget(buttons.back());
    }
    screen.show();
    // Showing the screen leaves layout requests in the queue. They are delivered before the
    // counter is attached, or they would be counted against the first button.
    QCoreApplication::sendPostedEvents();
    LayoutRequests requests(&screen);
    for (size_t i = 0; i < buttons.size(); ++i) {
        KeyButton* button = buttons[i];
        // The sizes before loading are the reference for both steps below, spinner on and spinner
        // off again.
        const QSize hint = button->sizeHint(), minimum = button->minimumSizeHint(), size = button->size();
        for (bool loading : {true, false}) {
            button->setLoading(loading);
            // Layout requests are posted and not sent at once, so without this the counter could
            // read 0 before a request had arrived.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(button->content() == KeyButton::Content::Loader, loading) << rows[i].name;
            EXPECT_EQ(button->sizeHint(), hint) << rows[i].name << " loading " << loading;
            EXPECT_EQ(button->minimumSizeHint(), minimum) << rows[i].name << " loading " << loading;
            EXPECT_EQ(button->size(), size) << rows[i].name << " loading " << loading;
            // The counter is not reset, so one request from any button makes this and the later
            // checks fail; the first failure names the button that caused it.
            EXPECT_EQ(requests.count, 0) << rows[i].name << " loading " << loading;
        }
    }

    // A longer label does need the room: the screen is laid out again for it.
    buttons[0]->setLabel(QStringLiteral("Crear cuenta nueva ahora"));
    QCoreApplication::sendPostedEvents();
    // This also proves that the counter works: the zeros above would mean little if no change
    // could raise it.
    EXPECT_GT(requests.count, 0);
    // Button 2 is the compact "OK", so the longer label's hint must be wider than that one's.
    EXPECT_GT(buttons[0]->sizeHint().width(), buttons[2]->sizeHint().width());
}
